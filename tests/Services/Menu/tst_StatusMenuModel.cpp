/*
 * Tests the model behind the tray menu. noteTitle turns a note's text into a menu title, and build
 * turns a list of notes into menu entries. Each helper note gets a fresh id and a given creation
 * time, and is binned at createdAt + 1 when asked. Entries are flattened to titles, with
 * separators written as '---'.
 */
#include "Services/Menu/StatusMenuModel.h"

#include <QTest>

namespace {

Note note(const QString& text, double createdAt, bool deleted = false) {
    Note result;
    // A random id per note keeps notes with equal texts apart, so an entry can be compared with
    // one particular note.
    result.id = QUuid::createUuid();
    result.text = text;
    result.createdAt = Timestamp(createdAt);
    if (deleted)
        result.deletedAt = Timestamp(createdAt + 1);
    return result;
}

QStringList titles(const QList<StatusMenuEntry>& entries) {
    QStringList result;
    for (const StatusMenuEntry& entry : entries)
        result.append(entry.kind == StatusMenuEntry::Kind::separator ? QStringLiteral("---") : entry.title);
    return result;
}

} // namespace

class StatusMenuModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteTitles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString forty = QString(40, QLatin1Char('a'));
        QTest::newRow("first line") << QStringLiteral("Groceries\nmilk") << QStringLiteral("Groceries");
        // Forty characters is the limit: 40 stay whole, while 41 are cut to 40 followed by the
        // character U+2026.
        QTest::newRow("exactly 40") << forty << forty;
        QTest::newRow("41 is cut") << forty + QLatin1Char('b') << forty + QChar(0x2026);
        // Both empty text and text made only of line feeds give the placeholder "(empty)".
        QTest::newRow("empty") << QString() << QStringLiteral("(empty)");
        QTest::newRow("only line feeds") << QStringLiteral("\n\n\n") << QStringLiteral("(empty)");
        QTest::newRow("leading empty lines skipped")
            << QStringLiteral("\n\nsecond") << QStringLiteral("second");
        // A line of spaces counts as a line, so it is kept as the title and not skipped.
        QTest::newRow("spaces are a line") << QStringLiteral("   \nnext") << QStringLiteral("   ");
        // Only '\n' ends a line, so the '\r' stays inside the title.
        QTest::newRow("CRLF does not end the line")
            << QStringLiteral("one\r\ntwo\nthree") << QStringLiteral("one\r\ntwo");
        // "e" + combining acute, flags and family emoji count as one character each.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("graphemes counted, not code units")
            << accented.repeated(41) << accented.repeated(40) + QChar(0x2026);
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // Forty family sequences, each several code points joined by U+200D, fit exactly and are
        // not cut.
        QTest::newRow("emoji sequences") << family.repeated(40) << family.repeated(40);
        // Big inputs: the title is found after 100000 empty lines, and a first line of 2^20
        // characters is cut to 40.
        QTest::newRow("a megabyte note after many empty lines")
            << QString(100000, QLatin1Char('\n')) + QStringLiteral("Title\n") +
                   QString(1 << 20, QLatin1Char('x'))
            << QStringLiteral("Title");
        QTest::newRow("a megabyte first line")
            << QString(1 << 20, QLatin1Char('x')) << QString(40, QLatin1Char('x')) + QChar(0x2026);
    }
    void noteTitles() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(StatusMenuModel::noteTitle(text), title);
    }

    void anEmptyStoreGivesTheFourFixedItems() {
        // An empty note list gives no header and no second separator.
        const QList<StatusMenuEntry> entries = StatusMenuModel::build({});
        QCOMPARE(titles(entries), (QStringList{"New Note", "Open Explorer", "---", "Quit Brimwell"}));
        QCOMPARE(entries[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(entries[0].iconName, QStringLiteral("plus"));
        QCOMPARE(entries[1].shortcut, QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(entries[3].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(entries[3].action, StatusMenuEntry::Action::quit);
    }

    void theFiveNewestByCreationAreListed() {
        QList<Note> notes;
        for (int i = 0; i < 7; ++i)
            notes.append(note(QStringLiteral("note %1").arg(i), 100.0 + i, i == 5));
        notes[0].updatedAt = Timestamp(999); // later edits and pins do not matter
        notes[1].pinned = true;
        // A second note at 106, placed after note 6 in the input.
        notes.append(note(QStringLiteral("same time, first"), 106.0));
        const QList<StatusMenuEntry> entries = StatusMenuModel::build(notes);
        // Newest creation comes first. In the tie at 106, note 6, which is earlier in the input,
        // stays ahead. Notes 0 to 2 fall outside the five despite the later edit and the pin.
        QCOMPARE(titles(entries),
                 (QStringList{"New Note", "Open Explorer", "---", "Recent Notes", "note 6",
                              "same time, first", "note 5", "note 4", "note 3", "---", "Quit Brimwell"}));
        // entries[3] is the header: a label with no action.
        QCOMPARE(entries[3].kind, StatusMenuEntry::Kind::header);
        QCOMPARE(entries[3].action, StatusMenuEntry::Action::none);
        QCOMPARE(entries[6].note, notes[5]); // in the recycle bin, listed all the same
        QCOMPARE(entries[6].action, StatusMenuEntry::Action::openNote);
        QVERIFY(entries[6].shortcut.isEmpty());
    }
};

QTEST_GUILESS_MAIN(StatusMenuModelTest)
#include "tst_StatusMenuModel.moc"
