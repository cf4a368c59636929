#include "Platform/FolderPicker.h"

#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>

void DialogFolderPicker::pickFolder(const Request& request, Completion completion) {
    // Transient for the window that asked (the overlay panel), so the window manager keeps the
    // dialog above it instead of opening it underneath.
    QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    const bool titled = !request.title.isEmpty();
    auto* dialog = new QFileDialog(parent, titled ? request.title : request.message, request.startDirectory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!request.canCreateFolders)
        dialog->setOption(QFileDialog::ReadOnly, true);
    // With a title of its own, the message stands in the dialog, across its whole width.
    if (titled) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            auto* message = new QLabel(request.message, dialog);
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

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
    // However it ends, the keyboard goes back to the window that asked, where it was.
    QPointer<QWidget> owner = parent ? parent->window() : nullptr;
    QPointer<QWidget> ownerFocus = owner ? owner->focusWidget() : nullptr;
    WindowSystem* windowSystem = m_windowSystem;
    QObject::connect(dialog, &QDialog::finished, dialog, [windowSystem, owner, ownerFocus] {
        if (!owner || !owner->isVisible())
            return;
        if (windowSystem) {
            windowSystem->activate(owner);
        } else {
            owner->raise();
            owner->activateWindow();
        }
        if (ownerFocus && ownerFocus->isVisible() && ownerFocus->window() == owner)
            ownerFocus->setFocus(Qt::ActiveWindowFocusReason);
    });
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}
