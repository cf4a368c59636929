/*
 * Tests DialogFolderPicker by calling pickFolder, finding the file dialog it leaves open among the
 * top-level widgets, checking that dialog's title, accept label, read-only option and message
 * label, then closing it with reject or accept. A callback records how many answers came and what
 * each held. Some tests give the picker a FakeWindowSystem and read its activated list to see
 * which window the picker asks to reactivate once the dialog closes. Every test relies on
 * pickFolder returning with the dialog already visible and on closing it running the callback
 * straight away.
 */
#include "FakeWindowSystem.h"
#include "Platform/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class tst_FolderPicker : public QObject {
    Q_OBJECT

private:
    // Returns the first visible QFileDialog among the top-level widgets, or null when none is
    // open, so a missing dialog fails the QVERIFY that follows.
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
        // Starts as a non-empty value so that a callback given std::nullopt can be told apart from
        // no callback at all.
        std::optional<QString> answer = QStringLiteral("unset");
        picker.pickFolder(request, [&](std::optional<QString> folder) {
            ++answers;
            answer = folder;
        });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), request.title);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), request.prompt);
        // canCreateFolders set to false shows up as the dialog's ReadOnly option.
        QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
        bool messageShown = false;
        // The message has no dedicated accessor, so any QLabel child showing it counts.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            messageShown = messageShown || label->text() == request.message;
        QVERIFY(messageShown);
        dialog->reject();
        // Rejecting runs the callback synchronously and exactly once, with no folder.
        QCOMPARE(answers, 1);
        QCOMPARE(answer, std::nullopt);
    }

    // With no title set, the message becomes the window title, and leaving canCreateFolders at its
    // default keeps ReadOnly off.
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

    // Cancelled or answered, the dialog hands the keyboard back to the window that asked for it,
    // on the field that had it, instead of leaving it to whatever window lies behind.
    void theAskingWindowGetsTheKeyboardBack_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("folder chosen") << true;
    }
    void theAskingWindowGetsTheKeyboardBack() {
        QFETCH(bool, choose);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit(&window));
        auto* field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);

        FakeWindowSystem windows;
        DialogFolderPicker picker(windows);
        FolderPicker::Request request;
        request.prompt = QStringLiteral("Choose Location");
        request.message = QStringLiteral("Pick a folder to store the notes backup.");
        request.startDirectory = QDir::tempPath();
        std::optional<QString> answer = QStringLiteral("unset");
        picker.pickFolder(request, [&](std::optional<QString> folder) { answer = folder; });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Nothing is reactivated while the dialog is still open.
        QVERIFY(windows.activated.isEmpty());

        if (choose) {
            dialog->selectFile(QDir::tempPath());
            // invokeMethod reaches the accept slot by name and returns false if it cannot be
            // called, which QVERIFY catches.
            QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        } else {
            dialog->reject();
        }
        QCOMPARE(answer.has_value(), choose);
        // Whether the dialog was accepted or cancelled, exactly one activation is requested, and
        // it is for the window that was active when the picker was called.
        QCOMPARE(windows.activated.size(), 1);
        QCOMPARE(windows.activated.first().data(), &window);
        // QTRY_COMPARE waits because activation reaches QApplication only after the window system
        // handles it; focus must come back to the second field, not the first one in the layout.
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A window that went away meanwhile is not brought back.
    void aHiddenAskingWindowStaysHidden() {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        FakeWindowSystem windows;
        DialogFolderPicker picker(windows);
        FolderPicker::Request request;
        request.message = QStringLiteral("Pick a folder to store the notes backup.");
        request.startDirectory = QDir::tempPath();
        picker.pickFolder(request, [](std::optional<QString>) {});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        // Hiding the window before the dialog closes means the picker must not ask for it to be
        // activated.
        window.hide();
        dialog->reject();
        QVERIFY(windows.activated.isEmpty());
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and dialogs need.
QTEST_MAIN(tst_FolderPicker)
#include "tst_FolderPicker.moc"
