#include "OverlayTestRig.h"
#include "TestEnvironment.h"

#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/Notes/RecentNoteRow.h"
#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/OverlayView.h"
#include "Services/Overlay/KeyPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>

// What a screen reader is told of each page of the overlay: every control it can reach has a name
// and a role, as Qt's accessibility interfaces report them to the desktop's bridge.
class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    // Shows the panel with the keyboard in the note, as the shortcut leaves it.
    static void showWithTheNoteFocused(OverlayView& view, QWidget** editor) {
        view.resize(520, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        *editor = view.notesSurface()->editorHost()->editorWidget();
        (*editor)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), *editor);
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;

    // The roles of what a user acts on.
    static bool isControl(QAccessible::Role role) {
        switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::PageTab:
        case QAccessible::Link:
            return true;
        default:
            return false;
        }
    }

    // The name a screen reader says: its own, or, for a control whose name is its value (a combo
    // box on Linux), the label that labels it.
    static QString spokenName(QAccessibleInterface* control) {
        if (control->role() == QAccessible::ComboBox) {
            for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
                if (!label->text(QAccessible::Name).isEmpty())
                    return label->text(QAccessible::Name);
            }
            return {};
        }
        return control->text(QAccessible::Name);
    }

    // Whether a visible node under the interface says the text: as its name, its description or
    // its value.
    static bool reaches(QAccessibleInterface* node, const QString& text) {
        if (!node || node->state().invisible)
            return false;
        for (const QAccessible::Text kind :
             {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            if (node->text(kind).contains(text))
                return true;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (reaches(node->child(i), text))
                return true;
        }
        return false;
    }

    // Whether the view shows the text: a row of the recent notes (its card draws the text, which is
    // not a control), or a node a screen reader reaches.
    static bool shows(OverlayView& view, const QString& text) {
        for (const RecentNoteRow* row : view.findChildren<RecentNoteRow*>()) {
            if (row->isVisible() && row->note().text == text)
                return true;
        }
        return reaches(QAccessible::queryAccessibleInterface(&view), text);
    }

    // Every visible control under the interface, described as "role name" for the failure message.
    static void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int& controls) {
        if (!node || node->state().invisible)
            return;
        if (isControl(node->role())) {
            ++controls;
            if (spokenName(node).trimmed().isEmpty()) {
                QObject* object = node->object();
                unnamed.append(QStringLiteral("%1 (%2)").arg(
                    QString::number(node->role(), 16),
                    object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?")));
            }
        }
        for (int i = 0; i < node->childCount(); ++i)
            collectUnnamed(node->child(i), unnamed, controls);
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
    }
    void cleanup() {
        m_rig.reset();
        m_env.reset();
    }

    void everyControlOfEveryPageHasANameAndARole_data() {
        QTest::addColumn<OverlayMode>("mode");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<bool>("hasControls"); // the voice page and an empty screenshot page have none
        QTest::addColumn<QString>("built");    // a text the page reaches once its rows are made
        const QString note = QStringLiteral("A note to list");
        QTest::newRow("notes") << OverlayMode::notes << false << true << note;
        QTest::newRow("notes explorer") << OverlayMode::notes << true << true << note;
        QTest::newRow("settings") << OverlayMode::settings << false << true << QStringLiteral("Restore All");
        QTest::newRow("shortcuts") << OverlayMode::shortcuts << false << true
                                   << QStringLiteral("Open screenshot history");
        QTest::newRow("clipboard history")
            << OverlayMode::clipboardHistory << false << true << QStringLiteral("Clipboard History");
        QTest::newRow("to-do") << OverlayMode::todo << false << true << QStringLiteral("To-Do");
        QTest::newRow("voice") << OverlayMode::voice << false << false << QString(); // draws only
        QTest::newRow("screenshots") << OverlayMode::screenshots << false << false
                                     << QStringLiteral("Screenshots");
    }
    void everyControlOfEveryPageHasANameAndARole() {
        QFETCH(OverlayMode, mode);
        QFETCH(bool, explorer);
        QFETCH(bool, hasControls);
        QFETCH(QString, built);
        m_rig->store->save(QStringLiteral("A note to list"));
        OverlayStart start;
        start.mode = mode;
        start.showExplorer = explorer;
        OverlayView view(start, m_rig->services.overlayContext());
        view.resize(520, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // What the page makes after it is shown (the recent rows, the explorer's list) is in.
        QTRY_VERIFY2(shows(view, built), qPrintable(built));
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(root);
        QStringList unnamed;
        int controls = 0;
        collectUnnamed(root, unnamed, controls);
        QVERIFY2(!hasControls || controls > 0, "no control reached");
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The note editor is a named text field, focused as such.
    void theEditorIsANamedTextField() {
        OverlayView view(OverlayStart{}, m_rig->services.overlayContext());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* editor = view.notesSurface()->editorHost()->editorWidget();
        editor->setFocus();
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Note"));
        QVERIFY(field->state().focusable);
    }

    void theOverlayPanelIsAWindowNamedByItsTitle() {
        KeyPanel panel;
        panel.setWindowTitle(QStringLiteral("Brimwell"));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&panel);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Brimwell"));
    }

    // The editor types Tab itself; F6 takes the keyboard to the toolbar, where Tab goes from button
    // to button and Return presses one, and Shift+F6 back to the note.
    void theToolbarIsReachedByKeys() {
        OverlayView view(OverlayStart{}, m_rig->services.overlayContext());
        QWidget* editor = nullptr;
        showWithTheNoteFocused(view, &editor);
        if (QTest::currentTestFailed())
            return;

        const auto focusName = [] {
            QWidget* focus = QApplication::focusWidget();
            return focus ? focus->accessibleName() : QString();
        };
        QTest::keyClick(editor, Qt::Key_F6);
        QCOMPARE(focusName(), QStringLiteral("Open Notes"));
        QStringList reached{focusName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(focusName());
        }
        QCOMPARE(reached, (QStringList{"Open Notes", "Search", "Lock", "New Note", "Settings"}));
        // Settings, pressed with Return, opens its page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(view.controller().mode(), OverlayMode::settings);
    }

    void shiftF6GoesBackToTheNote() {
        OverlayView view(OverlayStart{}, m_rig->services.overlayContext());
        QWidget* editor = nullptr;
        showWithTheNoteFocused(view, &editor);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(editor, Qt::Key_F6);
        QVERIFY(QApplication::focusWidget() != editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), editor);
        // Tab in the note is still a tab typed.
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor);
    }

    // A combo box on Linux is announced by its label, which its relations name.
    void theClipboardRetentionIsAnnouncedByItsLabel() {
        OverlayStart start;
        start.mode = OverlayMode::settings;
        OverlayView view(start, m_rig->services.overlayContext());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList labels;
        QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&view)};
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            if (node->role() == QAccessible::ComboBox)
                labels.append(spokenName(node));
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->child(i));
        }
        QVERIFY2(labels.contains(QStringLiteral("History Retention")), qPrintable(labels.join(u',')));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_Accessibility.moc"
