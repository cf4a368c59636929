#include "Platform/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

class tst_FolderPicker : public QObject {
    Q_OBJECT

private:
    static QFileDialog* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

private Q_SLOTS:
    // The Desktop access dialog: its own title, the message inside it, no folder creation.
    void titledRequest() {
        DialogFolderPicker picker;
        FolderPicker::Request request;
        request.title = QStringLiteral("Grant Desktop Access");
        request.prompt = QStringLiteral("Grant Access");
        request.message = QStringLiteral("Please select your Desktop folder to grant access.");
        request.startDirectory = QDir::tempPath();
        request.canCreateFolders = false;
        int answers = 0;
        std::optional<QString> answer = QStringLiteral("unset");
        picker.pickFolder(request, [&](std::optional<QString> folder) {
            ++answers;
            answer = folder;
        });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), request.title);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), request.prompt);
        QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
        bool messageShown = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            messageShown = messageShown || label->text() == request.message;
        QVERIFY(messageShown);
        dialog->reject();
        QCOMPARE(answers, 1);
        QCOMPARE(answer, std::nullopt);
    }

    void untitledRequestKeepsTheMessageAsTitle() {
        DialogFolderPicker picker;
        FolderPicker::Request request;
        request.prompt = QStringLiteral("Choose Folder");
        request.message = QStringLiteral("Select a folder where Brimwell should store its notes.");
        request.startDirectory = QDir::tempPath();
        picker.pickFolder(request, [](std::optional<QString>) {});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), request.message);
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        dialog->reject();
    }
};

QTEST_MAIN(tst_FolderPicker)
#include "tst_FolderPicker.moc"
