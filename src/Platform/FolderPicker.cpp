#include "Platform/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPointer>

void DialogFolderPicker::pickFolder(const Request& request, Completion completion) {
    // Transient for the window that asked (the overlay panel), so the window manager keeps the
    // dialog above it instead of opening it underneath.
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    auto* dialog = new QFileDialog(parent, request.message, request.startDirectory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // One answer per request, whichever way the dialog ends.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [completion, answered](const QString& folder) {
                         if (*answered)
                             return;
                         *answered = true;
                         completion(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
                     });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [completion, answered] {
        if (*answered)
            return;
        *answered = true;
        completion(std::nullopt);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}
