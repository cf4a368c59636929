#include "OverlayTestRig.h"
#include "TestEnvironment.h"
#include "ToldEvents.h"

#include "App/WelcomeWindow.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/Notes/RecentNoteRow.h"
#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/OverlayView.h"
#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Services/Overlay/KeyPanel.h"
#include "Views/Controls/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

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

    // The panel on the page, at the size the other tests use.
    std::unique_ptr<OverlayView> showPage(OverlayMode mode, bool explorer) const {
        OverlayStart start;
        start.mode = mode;
        start.showExplorer = explorer;
        auto view = std::make_unique<OverlayView>(start, m_rig->services.overlayContext());
        view->resize(520, 700);
        view->show();
        return view;
    }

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

    // Whether a screen reader reaches the text anywhere in the view (the recent notes' rows by
    // their names, as a reader hears them).
    static bool shows(OverlayView& view, const QString& text) {
        return reaches(QAccessible::queryAccessibleInterface(&view), text);
    }

    // What a reader is told of the node that took the focus last: what it says of it, and where
    // to find it again for its state now.
    struct Heard {
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString description;
        QAccessible::Role parentRole = QAccessible::NoRole;
        QPointer<QObject> object; // the widget, or the item view of an item
        int item = -1;            // the item's index in its view
    };

    static Heard hear(QAccessibleInterface* node) {
        Heard heard;
        if (!node)
            return heard;
        heard.role = node->role();
        heard.name = node->text(QAccessible::Name);
        heard.description = node->text(QAccessible::Description);
        QAccessibleInterface* parent = node->parent();
        heard.parentRole = parent ? parent->role() : QAccessible::NoRole;
        heard.object = node->object();
        if (!heard.object && parent) {
            heard.object = parent->object();
            heard.item = parent->indexOfChild(node);
        }
        return heard;
    }

    // The heard node as it is now.
    static QAccessibleInterface* node(const Heard& heard) {
        QAccessibleInterface* node =
            heard.object ? QAccessible::queryAccessibleInterface(heard.object) : nullptr;
        return node && heard.item >= 0 ? node->child(heard.item) : node;
    }

    // Presses a key as written in the tables ("Ctrl+Down", "Shift+Tab") where the keyboard is.
    // "@Name" gives the keyboard to the control a reader hears so named, as Tab would reach it;
    // "-" presses nothing, to hear where the page put the keyboard.
    static void press(OverlayView& view, const QString& key) {
        if (key == QLatin1String("-"))
            return;
        if (key.startsWith(u'@')) {
            for (QWidget* control : view.findChildren<QWidget*>()) {
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
                if (control->isVisible() && control->focusPolicy() != Qt::NoFocus && node &&
                    node->text(QAccessible::Name) == key.mid(1)) {
                    control->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents();
                    return;
                }
            }
            QFAIL(qPrintable(QStringLiteral("no control named %1").arg(key.mid(1))));
        }
        const QKeyCombination chord = QKeySequence::fromString(key, QKeySequence::PortableText)[0];
        // A menu that is open takes the keys, as it grabs the keyboard on a desktop.
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, chord.key(), chord.keyboardModifiers());
        // What a menu's entry does runs once the menu has gone.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The list of a heard item: every item named, and the heard one alone focused and selected.
    static void checkItems(QAccessibleInterface* list, QAccessibleInterface* focused, const QString& row) {
        QVERIFY2(list && (list->role() == QAccessible::List), qPrintable(row));
        QVERIFY2(!list->text(QAccessible::Name).isEmpty(), "the list has no name");
        int items = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            if (!item || (item->role() != QAccessible::ListItem && item->role() != QAccessible::CheckBox))
                continue;
            ++items;
            QVERIFY2(!item->text(QAccessible::Name).trimmed().isEmpty(), "an item has no name");
            const bool heard = item->text(QAccessible::Name) == focused->text(QAccessible::Name);
            QCOMPARE(item->state().focused, heard);
            QCOMPARE(item->state().selected, heard);
        }
        QVERIFY(items > 0);
    }

    // Makes the page's content: three notes a second apart (the newest first in both lists, the
    // oldest tagged), three copied texts, three open tasks and a done one.
    void fillPages() {
        m_rig->store->save(QStringLiteral("Alpha note\nits preview #work"));
        m_env->clock().advanceSeconds(1);
        m_rig->store->save(QStringLiteral("Beta note"));
        m_env->clock().advanceSeconds(1);
        m_rig->store->save(QStringLiteral("Gamma note"));
        for (const char* text : {"first copy", "second copy", "third copy"}) {
            const qsizetype entries = m_rig->services.clipboard.history().size();
            m_rig->pasteboard.copyText(QString::fromLatin1(text));
            m_rig->services.clipboard.checkPasteboard();
            QTRY_COMPARE(m_rig->services.clipboard.history().size(), entries + 1);
            m_env->clock().advanceSeconds(1);
        }
        m_rig->services.shortcuts.setShortcut(
            ShortcutName::newNote, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N));
        for (const char* text : {"Buy milk", "Call Ann", "Water plants"})
            m_rig->services.todos.add(QString::fromLatin1(text));
        m_rig->services.todos.moveToDone(m_rig->services.todos.add(QStringLiteral("Post letter")));
        // A backup asked for goes into this folder.
        QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("Backups"))));
        m_env->folderPicker().answers.append(m_env->path(QStringLiteral("Backups")));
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

    // Whether the reader was told of a change of the object: "checked" (a state change) or
    // "selection" (the item's selection event, which the bridge carries as a change of "selected").
    static bool wasTold(const ToldEvents& told, const QString& change, const QObject* object) {
        for (const ToldEvents::Event& event : told.events()) {
            if (event.object != object)
                continue;
            if (change == QLatin1String("checked") && event.type == QAccessible::StateChanged &&
                event.changed.checked)
                return true;
            if (change == QLatin1String("selection") &&
                (event.type == QAccessible::SelectionAdd || event.type == QAccessible::SelectionRemove))
                return true;
        }
        return false;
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
        const std::unique_ptr<OverlayView> shown = showPage(mode, explorer);
        OverlayView& view = *shown;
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

    // A reader follows the keys on every page: after each key it hears the node the keys act on,
    // by its role and name (and, for a recorder, the keys it shows), or a result said. A row heard
    // is an item of a named list, the one focused and selected among named items.
    void aReaderFollowsTheKeys_data() {
        QTest::addColumn<OverlayMode>("mode");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<QStringList>("keys");
        // After each key: "role:name" where the name starts so ("*" before what it holds further
        // on); "|text" the description holds; "=text" the value; "!checked" and "!selection": the
        // reader was also told that the node's checked state or its selection changed; "menu:text"
        // a row's menu of actions open, its entry text ready for Return.
        QTest::addColumn<QStringList>("heard");
        const OverlayMode notes = OverlayMode::notes;
        const OverlayMode settings = OverlayMode::settings;
        QTest::newRow("recent notes")
            << notes << false << QStringList{"Ctrl+Down", "Ctrl+Down", "Ctrl+Up", "Return"}
            << QStringList{"item:Gamma note!selection", "item:Beta note!selection",
                           "item:Gamma note!selection", "field:Note"};
        QTest::newRow("recent note with a preview and tags")
            << notes << false << QStringList{"Ctrl+Down", "Ctrl+Down", "Ctrl+Down"}
            << QStringList{"item:Gamma note", "item:Beta note", "item:Alpha note*, tags: work|its preview"};
        QTest::newRow("explorer") << notes << true << QStringList{"Ctrl+Down", "Ctrl+Down", "Ctrl+Up"}
                                  << QStringList{"item:Gamma note", "item:Beta note", "item:Gamma note"};
        QTest::newRow("clipboard history")
            << OverlayMode::clipboardHistory << false << QStringList{"Down", "Down", "Up"}
            << QStringList{"item:third copy", "item:second copy", "item:third copy"};
        QTest::newRow("to-dos walked")
            << OverlayMode::todo << false << QStringList{"Down", "Down", "Down", "Down"}
            << QStringList{"checkbox:Buy milk", "checkbox:Call Ann", "checkbox:Water plants",
                           "field:New task"};
        QTest::newRow("a task ticked and unticked")
            << OverlayMode::todo << false << QStringList{"Down", "Space", "Space"}
            << QStringList{"checkbox:Buy milk", "checked:Buy milk!checked", "checkbox:Buy milk!checked"};
        QTest::newRow("to-dos reached with Tab")
            << OverlayMode::todo << false << QStringList{"Tab", "Down", "Shift+Tab", "Tab"}
            << QStringList{"page:To-Do", "checkbox:Buy milk", "field:New task", "checkbox:Buy milk"};
        QTest::newRow("to-do tabs") << OverlayMode::todo << false
                                    << QStringList{"Shift+Tab", "Space", "Tab", "Down", "Shift+Tab"}
                                    << QStringList{"tab:Done", "selected tab:Done!selection", "page:To-Do",
                                                   "checked:Post letter", "tab:Done"};
        QTest::newRow("the lock toggled from the keyboard")
            << notes << false << QStringList{"F6", "Tab", "Tab", "Space", "Space"}
            << QStringList{"button:Open Notes", "button:Search", "checked:Lock", "checkbox:Lock",
                           "checked:Lock"};
        QTest::newRow("a retention chosen with the arrows")
            << settings << false << QStringList{"@History Retention", "Down", "Up"}
            << QStringList{"box:History Retention=30 days", "said:90 days", "said:30 days"};
        QTest::newRow("the clipboard history cleared")
            << settings << false << QStringList{"@Clear Clipboard History", "Space"}
            << QStringList{"button:Clear Clipboard History", "said:Clipboard history cleared"};
        QTest::newRow("the bin emptied") << settings << false << QStringList{"@Empty Bin", "Space"}
                                         << QStringList{"button:Empty Bin", "said:Items in bin: 0"};
        QTest::newRow("a backup exported") << settings << false << QStringList{"@Export…", "Space"}
                                           << QStringList{"button:Export…", "said:Backup exported"};
        QTest::newRow("the screenshot page switched off")
            << OverlayMode::screenshots << false << QStringList{"-"}
            << QStringList{"panel:Screenshots|Screenshot History is disabled"};
        // The keyboard stays in the note while the menu keys offer a note's swipes: the note is heard
        // again once the menu closes, and the selection is kept.
        QTest::newRow("a note's swipes from the keys")
            << notes << false << QStringList{"Ctrl+Down", "Menu", "Down", "Escape", "Ctrl+Down"}
            << QStringList{"item:Gamma note", "menu:Pin", "menu:Delete", "field:Note", "item:Beta note"};
        QTest::newRow("a note in the explorer pinned from the keys")
            << notes << true << QStringList{"Ctrl+Down", "Ctrl+Down", "Shift+F10", "Return"}
            << QStringList{"item:Gamma note", "item:Beta note", "menu:Pin", "item:Beta note*pinned"};
        QTest::newRow("a clipboard entry's actions from the keys")
            << OverlayMode::clipboardHistory << false << QStringList{"Down", "Down", "Menu", "Escape", "Up"}
            << QStringList{"item:third copy", "item:second copy", "menu:Pin", "item:second copy",
                           "item:third copy"};
        QTest::newRow("a task moved to Done from the keys")
            << OverlayMode::todo << false << QStringList{"Down", "Menu", "Return"}
            << QStringList{"checkbox:Buy milk", "menu:Mark Done", "checkbox:Call Ann"};
        QTest::newRow("shortcuts reached with Tab")
            << OverlayMode::shortcuts << false << QStringList{"Tab", "Tab", "Tab", "Shift+Tab", "F6"}
            << QStringList{
                   "button:Toggle Brimwell overlay|Ctrl + Alt + N",
                   "button:Clear shortcut: Toggle Brimwell overlay", "button:Hold to record voice-to-text",
                   "button:Clear shortcut: Toggle Brimwell overlay", "button:Toggle Brimwell overlay"};
        QTest::newRow("a shortcut recorded from the keyboard")
            << OverlayMode::shortcuts << false << QStringList{"Tab", "Space", "Ctrl+Alt+J", "Tab"}
            << QStringList{"button:Toggle Brimwell overlay", "button:Toggle Brimwell overlay",
                           "button:Toggle Brimwell overlay|Ctrl + Alt + J",
                           "button:Clear shortcut: Toggle Brimwell overlay"};
        QTest::newRow("a shortcut cleared from the keyboard")
            << OverlayMode::shortcuts << false << QStringList{"Tab", "Tab", "Space", "Shift+Tab"}
            << QStringList{"button:Toggle Brimwell overlay", "button:Clear shortcut: Toggle Brimwell overlay",
                           "button:Clear shortcut: Toggle Brimwell overlay",
                           "button:Toggle Brimwell overlay|Ctrl + Alt + N"};
    }
    void aReaderFollowsTheKeys() {
        QFETCH(OverlayMode, mode);
        QFETCH(bool, explorer);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, heard);
        fillPages();
        if (QTest::currentTestFailed())
            return;
        const std::unique_ptr<OverlayView> shown = showPage(mode, explorer);
        OverlayView& view = *shown;
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        if (mode == OverlayMode::notes && !explorer)
            view.notesSurface()->editorHost()->editorWidget()->setFocus();
        // Each page puts the keyboard where it starts (the to-do input a moment after it shows).
        m_env->clock().advance(200);
        QTRY_VERIFY(QApplication::focusWidget());

        // What the reader is told: the focus and the results said, which it speaks, and the
        // changes of state and selection.
        Heard last;
        ToldEvents told([&last](QAccessibleEvent* event) {
            if (event->type() == QAccessible::Focus || event->type() == QAccessible::ObjectShow)
                last = hear(event->accessibleInterface());
        });
        connect(qApp, &QApplication::focusChanged, &view, [&last](QWidget*, QWidget* now) {
            if (now)
                last = hear(QAccessible::queryAccessibleInterface(now));
        });
        // The page as the first key finds it.
        if (QWidget* focus = QApplication::focusWidget())
            last = hear(QAccessible::queryAccessibleInterface(focus));

        const QMap<QString, QAccessible::Role> roles{
            {"item", QAccessible::ListItem},     {"checkbox", QAccessible::CheckBox},
            {"checked", QAccessible::CheckBox},  {"field", QAccessible::EditableText},
            {"tab", QAccessible::PageTab},       {"selected tab", QAccessible::PageTab},
            {"button", QAccessible::PushButton}, {"page", QAccessible::Client},
            {"panel", QAccessible::Pane},        {"box", QAccessible::ComboBox},
            {"said", QAccessible::Notification}};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString step = QStringLiteral("after %1 (key %2): ").arg(keys[i]).arg(i + 1);
            told.clear();
            press(view, keys[i]);
            if (QTest::currentTestFailed())
                return;
            const QString kind = heard[i].section(u':', 0, 0);
            QString rest = heard[i].section(u':', 1);
            const QString event = rest.contains(u'!') ? rest.section(u'!', -1) : QString();
            rest = rest.section(u'!', 0, 0);
            const QString value = rest.contains(u'=') ? rest.section(u'=', -1) : QString();
            rest = rest.section(u'=', 0, 0);
            const QString name = rest.section(u'|', 0, 0);
            const QString description = rest.section(u'|', 1);
            if (kind == QLatin1String("menu")) {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY2(menu, qPrintable(step + "no menu open"));
                QVERIFY2(!menu->accessibleName().isEmpty(), qPrintable(step + "the menu has no name"));
                QVERIFY2(menu->activeAction(), qPrintable(step + "no entry ready"));
                QVERIFY2(menu->activeAction()->text() == name,
                         qPrintable(step + menu->activeAction()->text()));
                continue;
            }
            QVERIFY2(!QApplication::activePopupWidget(), qPrintable(step + "a menu is still open"));
            const QStringList parts = name.split(u'*');
            // A result comes when its work is done (the backup written on a thread of its own).
            const auto says = [&] {
                QAccessibleInterface* now = node(last);
                return now && now->role() == roles.value(kind) &&
                       now->text(QAccessible::Name).startsWith(parts.first());
            };
            QTRY_VERIFY_WITH_TIMEOUT(says() || kind != QLatin1String("said"), 5000);
            QAccessibleInterface* now = node(last);
            QVERIFY2(now, qPrintable(step + "nothing heard"));
            const QString said = QStringLiteral("%1 \"%2\" (%3)")
                                     .arg(QString::number(now->role(), 16), now->text(QAccessible::Name),
                                          now->text(QAccessible::Description));
            QVERIFY2(now->role() == roles.value(kind), qPrintable(step + said));
            QVERIFY2(now->text(QAccessible::Name).startsWith(parts.first()), qPrintable(step + said));
            for (const QString& part : parts.mid(1))
                QVERIFY2(now->text(QAccessible::Name).contains(part), qPrintable(step + said));
            QVERIFY2(now->text(QAccessible::Description).contains(description), qPrintable(step + said));
            if (!value.isEmpty())
                QVERIFY2(now->text(QAccessible::Value) == value,
                         qPrintable(step + now->text(QAccessible::Value)));
            if (kind == QLatin1String("selected tab"))
                QVERIFY2(now->state().selected, qPrintable(step + said));
            if (now->role() == QAccessible::CheckBox)
                QVERIFY2(now->state().checked == (kind == QLatin1String("checked")), qPrintable(step + said));
            if (!event.isEmpty())
                QVERIFY2(wasTold(told, event, now->object() ? now->object() : last.object.data()),
                         qPrintable(step + "not told of the change: " + event));
            if (last.parentRole == QAccessible::List) {
                QCOMPARE(now->state().checked, kind == QLatin1String("checked"));
                checkItems(now->parent(), now, step);
            }
        }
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

    // The row the keys act on stops being focused once the keyboard leaves for a control of its
    // own, and neither focused nor selected while its page is put aside for another.
    void aRowKeepsNoFocusOnceTheKeyboardLeft() {
        fillPages();
        if (QTest::currentTestFailed())
            return;
        OverlayView view(OverlayStart{}, m_rig->services.overlayContext());
        QWidget* editor = nullptr;
        showWithTheNoteFocused(view, &editor);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        RecentNoteRow* row = view.notesSurface()->findChild<RecentNoteRow*>();
        QTRY_VERIFY(row && AccessibleRoles::isRowCurrent(row));
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
        QVERIFY(item->state().focused && item->state().selected);

        QTest::keyClick(editor, Qt::Key_F6); // to the toolbar
        QVERIFY(QApplication::focusWidget() != editor);
        QVERIFY(!item->state().focused);
        QVERIFY(item->state().selected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(item->state().focused);

        view.controller().switchTo(OverlayMode::settings);
        QTRY_VERIFY(!row->isVisible());
        QVERIFY(!item->state().focused);
        QVERIFY(!item->state().selected);
        // Nothing on the hidden page answers a reader looking for the focus.
        QAccessibleInterface* list = item->parent();
        QVERIFY(list->focusChild() != item);
    }

    // The welcome window is named by its title; Tab reaches its box, Space ticks it and Escape
    // closes the window as "Okay" does.
    void theWelcomeWindowIsReachedByKeys() {
        int okays = 0;
        WelcomeWindow window(m_env->defaults(), nullptr, [&okays] { ++okays; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(node->role(), QAccessible::Window);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Welcome to Brimwell"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.okayButton()));

        QTest::keyClick(window.okayButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.showAtLaunchBox()));
        const bool before = window.showAtLaunchBox()->isChecked();
        QTest::keyClick(window.showAtLaunchBox(), Qt::Key_Space);
        QCOMPARE(window.showAtLaunchBox()->isChecked(), !before);
        QCOMPARE(m_env->defaults().boolValue(SettingsKey::showWelcomeAtLaunch), !before);
        QCOMPARE(okays, 0);
        QTest::keyClick(window.showAtLaunchBox(), Qt::Key_Escape);
        QCOMPARE(okays, 1);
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
