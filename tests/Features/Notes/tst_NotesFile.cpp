/*
 * Tests how notes are kept on disk: NotesFormat turns a list of notes into JSON bytes and back,
 * NotesFileReader decodes the same bytes a piece at a time, NoteStore loads the notes file and
 * writes it along with a mirror copy, and NotesWriter writes in the background and hands freed
 * memory back when asked. The fast decoder and the fast writer are each compared with a general
 * path built on QJsonDocument. The inputs are fixtures, hand-made edge cases and data from seeded
 * random generators, so a failure repeats on the next run. init and cleanup give each test
 * function a fresh TestEnvironment, whose seams the stores are built with.
 */
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFileReader.h"
#include "Features/Notes/NotesFormat.h"
#include "Platform/AppPaths.h"
#include "Platform/JsonFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

// The fixtures beside this test's source.
const QDir fixtures(QStringLiteral(BRIMWELL_TEST_SOURCE_DIR "/fixtures"));

// Stops the whole run with qFatal when a fixture is missing, so no test goes on with empty bytes
// that would look like the empty-file case.
QByteArray fixture(const QString& name) {
    const QString path = fixtures.filePath(name);
    if (!QFileInfo::exists(path))
        qFatal("missing fixture %s", qPrintable(name));
    return readFile(path);
}

// The folder that NoteStore loads from and writes to, under the support directory.
QString notesFolder() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes"));
}

QString notesFilePath() {
    return QDir(notesFolder()).filePath(QStringLiteral("notes.json"));
}

// The copy of notes.json in the documents directory, which the store's writes keep equal to the
// main file.
QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

// Files the store set aside in place of a notes.json it could not fully read; only files are
// listed, so a directory set aside is looked up on its own.
QStringList keptAsideFiles() {
    return QDir(notesFolder()).entryList({QStringLiteral("notes.json.unreadable-*")}, QDir::Files);
}

// Notes of every kind, several megabytes of them.
QList<Note> manyNotes(int count) {
    QList<Note> notes;
    // The fixed seed gives the same addresses in every run; the ids still differ, since they come
    // from createUuid.
    QRandomGenerator random(5);
    for (int i = 0; i < count; ++i) {
        Note note;
        note.id = QUuid::createUuid();
        // Each note holds a non-ASCII letter, an emoji outside the basic plane and an address,
        // then 300 copies of one letter from a to z.
        note.text = QStringLiteral("Note %1 \u00e9 \U0001F600 https://example.com/%2\n")
                        .arg(i)
                        .arg(random.generate()) +
                    QString(300, QChar(u'a' + i % 26));
        // Every third note is updated, every seventh pinned, every eleventh binned and every
        // second tagged, so note 0 has all of these; the half and quarter seconds exercise
        // fractional dates.
        note.createdAt = Timestamp(700000000.0 + i);
        if (i % 3 == 0)
            note.updatedAt = Timestamp(700000000.5 + i);
        note.pinned = i % 7 == 0;
        if (i % 11 == 0)
            note.deletedAt = Timestamp(700000001.25 + i);
        if (i % 2 == 0)
            note.tags = {QStringLiteral("work"), QStringLiteral("tag%1").arg(i % 5)};
        notes.append(note);
    }
    return notes;
}

// The id of the first note in current.json.
const QUuid kFirstId = QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));

} // namespace

class NotesFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after every test function, so each one starts with a
    // new TestEnvironment.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Form says how well a file decoded: a wrong-typed optional value gives Legacy while its note
    // is still counted, a note missing its text or with a bad id or date gives Partial, and a file
    // that is not a JSON list gives Undecodable; count is the number of notes kept.
    void decodesFixtures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("count");

        const int current = int(NotesFormat::Form::Current);
        const int legacy = int(NotesFormat::Form::Legacy);
        const int undecodable = int(NotesFormat::Form::Undecodable);
        const int partial = int(NotesFormat::Form::Partial);
        QTest::newRow("current form") << "current.json" << current << 2;
        QTest::newRow("binned note") << "binned.json" << current << 1;
        QTest::newRow("optional keys missing") << "missing-optionals.json" << current << 1;
        QTest::newRow("optional keys null") << "null-optionals.json" << current << 1;
        QTest::newRow("lower-case ids") << "lowercase-ids.json" << current << 1;
        // An older form with keys the reader does not know still reads as Current.
        QTest::newRow("older form with unknown keys") << "legacy.json" << current << 2;
        QTest::newRow("pinned of the wrong type") << "wrong-type-pinned.json" << legacy << 2;
        QTest::newRow("tag of the wrong type") << "wrong-type-tags.json" << legacy << 1;
        QTest::newRow("date of the wrong type") << "wrong-type-date.json" << legacy << 1;
        QTest::newRow("a note without text") << "missing-text.json" << partial << 1;
        QTest::newRow("createdAt as a string") << "string-created-at.json" << partial << 0;
        QTest::newRow("numeric id") << "numeric-id.json" << partial << 0;
        QTest::newRow("invalid id") << "invalid-id.json" << partial << 0;
        QTest::newRow("object at the top") << "not-an-array.json" << undecodable << 0;
        QTest::newRow("element not an object") << "element-not-object.json" << partial << 0;
        QTest::newRow("truncated") << "truncated.json" << undecodable << 0;
        QTest::newRow("empty file") << "empty-file.json" << undecodable << 0;
        // An empty list is a good file with no notes, unlike an empty file.
        QTest::newRow("empty array") << "empty-array.json" << current << 0;
    }
    void decodesFixtures() {
        QFETCH(QString, name);
        QFETCH(int, form);
        QFETCH(int, count);
        const NotesFormat::Decoded decoded = NotesFormat::decode(fixture(name));
        QCOMPARE(int(decoded.form), form);
        QCOMPARE(decoded.notes.size(), count);
    }

    // The fast parser and the general one give the same verdict and the same notes.
    void fastAndGeneralDecodingAgree() {
        const QStringList names = fixtures.entryList({QStringLiteral("*.json")}, QDir::Files);
        // More than ten fixtures are needed, since damaged copies are drawn from them.
        QVERIFY(names.size() > 10);
        // JSON values of every kind, put under any key at random, including strings that are close
        // to ids but not valid ones.
        const QList<QByteArray> values = {
            "null", "true", "false", "0", "-0", "1.5e3", "\"x\"", "[]", "{}", "[\"a\",\"b\"]", "[1]",
            "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"", "123456789012345678901234567890",
            "\"\\ud83d\\ude00\"", "\"\\ud800\"",
            // Ids that are almost ids: the nil id, 36 bytes but 35
            // characters, 36 characters but 37 bytes, braces.
            "\"00000000-0000-0000-0000-000000000000\"", "\"E621E1F8-C36C-495A-93FC-0C247A3E6E\xc3\xa9\"",
            "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5\xc3\xa9\"", "\"{E621E1F8-C36C-495A-93FC-0C247A3E6E}\"",
            "\"E621E1F8_C36C-495A-93FC-0C247A3E6E5F\""};
        const QList<QByteArray> keys = {"id",     "text",      "createdAt", "updatedAt",
                                        "pinned", "deletedAt", "tags",      "x"};
        QList<QByteArray> inputs;
        for (const QString& name : names)
            inputs.append(fixture(name));
        QRandomGenerator random(77);
        // Each round adds one random list and one damaged fixture, 6000 inputs in all besides the
        // fixtures.
        for (int round = 0; round < 3000; ++round) {
            // Notes whose keys hold values of random kinds.
            QByteArray bytes = "[";
            const int count = random.bounded(1, 4);
            for (int n = 0; n < count; ++n) {
                bytes += n ? ",{" : "{";
                bool first = true;
                for (const QByteArray& key : keys) {
                    // One key in five is left out, so missing keys are covered too.
                    if (random.bounded(5) == 0)
                        continue;
                    QByteArray value = values.at(random.bounded(values.size()));
                    // Half the ids and three texts in four are valid, so many notes get past those
                    // keys and the later keys are checked as well.
                    if (key == "id" && random.bounded(2))
                        value = "\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "\"";
                    if (key == "text" && random.bounded(4))
                        value = "\"some \\/ text #tag\"";
                    // Half the date values are numbers printed with 17 significant digits, enough
                    // for the double to read back exactly.
                    if ((key == "createdAt" || key.endsWith("At")) && random.bounded(2))
                        value = QByteArray::number(random.bounded(1000000000.0), 'g', 17);
                    bytes += (first ? "\"" : ",\"") + key + "\":" + value;
                    first = false;
                }
                bytes += "}";
            }
            bytes += "]";
            inputs.append(bytes);
            // And damaged copies of the fixtures.
            QByteArray damaged = inputs.at(random.bounded(names.size()));
            if (!damaged.isEmpty()) {
                // One byte at a random position is overwritten with a character from a short set
                // that is mostly JSON punctuation.
                const qsizetype at = random.bounded(damaged.size());
                damaged[at] = "{}[],:\"\\ 0an"[random.bounded(14)];
            }
            inputs.append(damaged);
        }
        int decodable = 0;
        for (const QByteArray& bytes : inputs) {
            const NotesFormat::Decoded fast = NotesFormat::decode(bytes);
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
            // The general path is used only when QJsonDocument parses the bytes as a list;
            // otherwise the fast verdict must equal a default Decoded.
            const NotesFormat::Decoded general = error.error == QJsonParseError::NoError && document.isArray()
                                                     ? NotesFormat::decode(document.array())
                                                     : NotesFormat::Decoded{};
            if (int(fast.form) != int(general.form) || fast.notes != general.notes)
                QFAIL(bytes.constData());
            decodable += fast.form != NotesFormat::Form::Undecodable;
        }
        // At least 500 inputs must decode, so agreement cannot come from both sides merely
        // rejecting everything.
        QVERIFY2(decodable > 500, qPrintable(QString::number(decodable)));
    }

    // The file read a piece at a time decodes as the whole file does, wherever the pieces and the
    // reads are cut; what the pieces cannot decide is left to the whole file's parse, and every
    // file that parses whole as a list is decided by the pieces.
    void piecesDecodeAsTheWholeFile() {
        QList<QByteArray> inputs;
        for (const QString& name : fixtures.entryList({QStringLiteral("*.json")}, QDir::Files))
            inputs.append(fixture(name));
        // Edge cases for the piece scanner: stray commas, unmatched brackets, brackets and escapes
        // inside strings, an object at the top, a UTF-8 byte order mark, and data or white space
        // after the list.
        inputs += {" [ ] ",          "[]x",
                   "[] ]",           "[,]",
                   "[{},]",          "[,{}]",
                   "[{},,{}]",       "[{}}",
                   "[{]}",           "[[}]]",
                   "[\"]",           "[\"\\\\\",{}]",
                   "{\"a\":[]}",     "[1,\"a,b\",[1,2],{\"k\":\"]\"}]",
                   "\xef\xbb\xbf[]", "[]\n\t "};
        // A list of 300 notes spans many pieces.
        inputs.append(NotesFormat::encode(manyNotes(300)));
        QRandomGenerator random(31);
        const qsizetype count = inputs.size();
        for (int round = 0; round < 400; ++round) {
            QByteArray damaged = inputs.at(random.bounded(count));
            // One or two bytes of each copy are overwritten.
            for (int n = random.bounded(1, 3); n > 0 && !damaged.isEmpty(); --n)
                damaged[random.bounded(damaged.size())] = "{}[],:\"\\ 0an"[random.bounded(14)];
            inputs.append(damaged);
        }
        // Each pair is a piece size and a read size, from one byte at a time up to a 1 MiB piece
        // read 4096 bytes at a time.
        const QList<std::pair<qsizetype, qsizetype>> cuts = {
            {1, 1}, {1, 5}, {40, 3}, {700, 64}, {1 << 20, 4096}};
        for (const QByteArray& bytes : inputs) {
            const NotesFormat::Decoded whole = NotesFormat::decode(bytes);
            for (const auto& [pieceSize, readSize] : cuts) {
                const std::optional<NotesFormat::Decoded> pieces =
                    NotesFileReader::decode(bytes, pieceSize, readSize);
                // The pieces may leave a file undecided only if the whole-file decoder finds
                // nothing decodable in it either; that decoder gets a copy, so bytes stays as it
                // was for the other cuts.
                if (!pieces) {
                    QByteArray copy = bytes;
                    const std::optional<NotesFormat::Decoded> fast = NotesFileReader::decodeWhole(copy);
                    if (fast && fast->form != NotesFormat::Form::Undecodable)
                        QFAIL(qPrintable(QStringLiteral("left undecided: ") +
                                         QString::fromUtf8(bytes.left(200))));
                    continue;
                }
                // A decided answer must match the whole decode in form, in notes and in what was
                // unreadable.
                if (int(pieces->form) != int(whole.form) || pieces->notes != whole.notes ||
                    pieces->unreadable != whole.unreadable)
                    QFAIL(qPrintable(QStringLiteral("%1/%2: ").arg(pieceSize).arg(readSize) +
                                     QString::fromUtf8(bytes.left(200))));
            }
        }
    }

    // A note far longer than a piece, and escaped quotes and backslashes cut between reads.
    void piecesHoldNotesLongerThanAPiece() {
        QList<Note> notes = manyNotes(50);
        // Note 10 is far longer than the 1024-byte pieces and ends in escaped quotes, backslashes
        // and commas; note 11 is a single backslash, which the writer escapes.
        notes[10].text = QString(300000, u'x') + QStringLiteral("\\\"\\\\\"") + QString(5000, u',');
        notes[11].text = QStringLiteral("\\");
        const QByteArray bytes = NotesFormat::encode(notes);
        // Read sizes of 1, 4096 and 2^18 bytes cut the escapes at different places.
        for (const qsizetype readSize : {qsizetype(1), qsizetype(4096), qsizetype(1) << 18}) {
            const std::optional<NotesFormat::Decoded> decoded =
                NotesFileReader::decode(bytes, 1024, readSize);
            QVERIFY(decoded);
            QCOMPARE(int(decoded->form), int(NotesFormat::Form::Current));
            QVERIFY(decoded->notes == notes);
            // Room is kept for the session's notes.
            QVERIFY(decoded->notes.capacity() >= NotesFormat::capacityFor(notes.size()) - 32);
        }
    }

    void decodesFieldValues() {
        const QList<Note> notes = NotesFormat::decode(fixture(QStringLiteral("current.json"))).notes;
        const Note& first = notes.at(0);
        QCOMPARE(first.id, kFirstId);
        QCOMPARE(first.createdAt.secondsSinceReferenceDate(), 702345678.1234567);
        QCOMPARE(first.updatedAt, std::optional<Timestamp>(Timestamp(702345999.5)));
        QVERIFY(first.pinned);
        QVERIFY(!first.deletedAt);
        QCOMPARE(first.tags, QStringList({QStringLiteral("ideas"), QStringLiteral("todo-list")}));
        QVERIFY(first.text.contains(QStringLiteral("https://example.com/a#b")));
        QVERIFY(first.text.endsWith(QStringLiteral("café ✓ 😀")));
        // Tabs and CRLF in the stored text come back unchanged.
        QCOMPARE(notes.at(1).text, QStringLiteral("plain\ttext\r\nwith crlf"));

        const Note bare = NotesFormat::decode(fixture(QStringLiteral("null-optionals.json"))).notes.at(0);
        // Null optional values read as absent: not pinned, no dates, no tags.
        QVERIFY(!bare.pinned && !bare.updatedAt && !bare.deletedAt && bare.tags.isEmpty());

        // A note with a bad optional value keeps its id, text and creation date; the others all.
        const QList<Note> mixed =
            NotesFormat::decode(fixture(QStringLiteral("wrong-type-pinned.json"))).notes;
        // Note 0 is the one read whole; note 1, with text "bad", keeps its text and loses its
        // pinned flag and tags.
        QVERIFY(mixed.at(0).pinned);
        QCOMPARE(mixed.at(0).tags, QStringList{QStringLiteral("a")});
        QCOMPARE(mixed.at(1).text, QStringLiteral("bad"));
        QVERIFY(!mixed.at(1).pinned);
        QVERIFY(mixed.at(1).tags.isEmpty());

        // The older form's hashtags are not extracted on reading.
        QVERIFY(NotesFormat::decode(fixture(QStringLiteral("legacy.json"))).notes.at(0).tags.isEmpty());
    }

    void roundTripsByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("current form") << "current.json";
        QTest::newRow("binned note") << "binned.json";
        QTest::newRow("empty array") << "empty-array.json";
    }
    void roundTripsByteForByte() {
        QFETCH(QString, name);
        const QByteArray bytes = fixture(name);
        // A fixture already in the writer's exact form must come back byte for byte after a decode
        // and an encode.
        QCOMPARE(NotesFormat::encode(NotesFormat::decode(bytes).notes), bytes);
    }

    void writesAbsentOptionalsAsAbsent() {
        const QByteArray written =
            NotesFormat::encode(NotesFormat::decode(fixture(QStringLiteral("missing-optionals.json"))).notes);
        const QJsonObject object = QJsonDocument::fromJson(written).array().at(0).toObject();
        // A missing pinned is written as false, while missing dates and tags stay out of the
        // object.
        QCOMPARE(object.value(QStringLiteral("pinned")), QJsonValue(false));
        QVERIFY(!object.contains(QStringLiteral("updatedAt")));
        QVERIFY(!object.contains(QStringLiteral("deletedAt")));
        QVERIFY(!object.contains(QStringLiteral("tags")));
        // The output is compact, on one line, with ids in upper case and without braces.
        QVERIFY(!written.contains('\n'));
        QVERIFY(written.contains(kFirstId.toString(QUuid::WithoutBraces).toUpper().toLatin1()));

        const QByteArray lower =
            NotesFormat::encode(NotesFormat::decode(fixture(QStringLiteral("lowercase-ids.json"))).notes);
        // Lower-case ids are read and written back in upper case.
        QVERIFY(lower.contains("\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\""));
    }

    void datesKeepFullPrecision() {
        Note note;
        note.id = QUuid::createUuid();
        note.text = QStringLiteral("a/b");
        // This date has more digits than a double holds, and 0.1 + 0.2 needs 17 significant
        // digits; both must survive the round trip exactly.
        note.createdAt = Timestamp(787654321.987654321);
        note.updatedAt = Timestamp(0.1 + 0.2);
        const QList<Note> back = NotesFormat::decode(NotesFormat::encode({note})).notes;
        QCOMPARE(back.size(), 1);
        QVERIFY(back.at(0) == note);
        // The writer escapes a forward slash as \/.
        QVERIFY(NotesFormat::encode({note}).contains(R"("text":"a\/b")"));
    }

    // The file's own writer gives the bytes QJsonDocument gives for the notes' JSON objects, for
    // every character, number and optional a note can hold.
    void encodesAsQJsonDocumentDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("date");
        QTest::addColumn<QStringList>("tags");

        QString everyUnit;
        // All 63,488 non-surrogate units of the basic plane in one text; surrogates have rows of
        // their own.
        for (char32_t unit = 0; unit <= 0xffff; ++unit) {
            if (!QChar::isSurrogate(unit))
                everyUnit += QChar(unit);
        }
        const QStringList none;
        const double now = 787654321.1234567;
        QTest::newRow("plain") << "a note\nwith lines" << now << none;
        QTest::newRow("every character of the basic plane") << everyUnit << now << none;
        QTest::newRow("escapes and slashes")
            << "\"q\" \\ a/b </script> \b\f\n\r\t\x01\x1f\x7f" << now << QStringList{"a/b", "\"t\"", "é"};
        QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F600 \U00010000\U0010FFFF") << now << none;
        // Surrogates that do not form a valid pair.
        QTest::newRow("a lone high surrogate") << QStringView(u"x\xd83d").toString() << now << none;
        QTest::newRow("a lone low surrogate") << QStringView(u"\xde00y").toString() << now << none;
        QTest::newRow("a pair the wrong way round") << QStringView(u"\xde00\xd83d").toString() << now << none;
        QTest::newRow("a lone surrogate in a tag")
            << "t" << now << QStringList{QStringView(u"\xd800").toString()};
        // An empty text and an empty tag.
        QTest::newRow("empty") << "" << now << QStringList{""};
        // Dates at the edges of number printing: both zeros, small fractions, integers near 2^53,
        // where doubles stop holding every integer, very large and very small values, 0.1 + 0.2,
        // the infinities and NaN.
        const QList<double> dates = {0.0,
                                     -0.0,
                                     1.0,
                                     -5.0,
                                     700000000.0,
                                     0.5,
                                     1e-4,
                                     1e-5,
                                     1.5e-7,
                                     -123.125,
                                     5e15,
                                     1e15 + 0.5,
                                     1e16,
                                     9007199254740991.0,
                                     9007199254740992.0,
                                     9007199254740994.0,
                                     1e20,
                                     1e300,
                                     5e-324,
                                     0.1 + 0.2,
                                     -787654321.25,
                                     qInf(),
                                     -qInf(),
                                     qQNaN()};
        for (double date : dates)
            QTest::addRow("date %.17g", date) << "t" << date << none;
    }
    void encodesAsQJsonDocumentDoes() {
        QFETCH(QString, text);
        QFETCH(double, date);
        QFETCH(QStringList, tags);
        Note note;
        note.id = QUuid::createUuid();
        note.text = text;
        note.createdAt = Timestamp(date);
        note.tags = tags;
        // First with no optionals and a random id.
        QCOMPARE(NotesFormat::encode({note}), generalEncoding({note}));
        // Then with every optional set, dates made by dividing and negating, and the nil id; two
        // copies check what comes between objects.
        note.updatedAt = Timestamp(date / 3);
        note.deletedAt = Timestamp(-date);
        note.pinned = true;
        note.id = QUuid();
        QCOMPARE(NotesFormat::encode({note}), generalEncoding({note}));
        QCOMPARE(NotesFormat::encode({note, note}), generalEncoding({note, note}));
    }

    void encodesRandomNotesAsQJsonDocumentDoes() {
        QRandomGenerator random(13);
        // Units that need escaping or sit at the UTF-8 length boundaries, a byte order mark,
        // U+FFFF and surrogate halves; a third of the units are drawn from the whole basic plane
        // instead.
        const QList<char16_t> units = {u'a',     u' ',      u'/',      u'"',      u'\\',
                                       u'\n',    u'\x01',   u'\x7f',   u'\xe9',   u'\x7ff',
                                       u'\x800', u'\xfeff', u'\xffff', u'\xd83d', u'\xde00'};
        QList<Note> notes;
        for (int i = 0; i < 2000; ++i) {
            Note note;
            note.id = QUuid::createUuid();
            for (int n = random.bounded(40); n > 0; --n)
                note.text += random.bounded(3) ? QChar(units.at(random.bounded(units.size())))
                                               : QChar(char16_t(random.bounded(0x10000)));
            // Half the creation dates are whole seconds and half have fractions.
            note.createdAt =
                Timestamp(random.bounded(2) ? double(random.bounded(1000000000)) : random.bounded(1e9));
            if (random.bounded(2))
                note.updatedAt = Timestamp(std::ldexp(random.bounded(1.0), random.bounded(-60, 70)));
            if (random.bounded(3) == 0)
                note.deletedAt = Timestamp(-random.bounded(1e12));
            note.pinned = random.bounded(2);
            // Tags are the first zero to four units of the text, so a tag can be empty or end in
            // half a surrogate pair.
            for (int n = random.bounded(3); n > 0; --n)
                note.tags.append(note.text.left(random.bounded(5)));
            notes.append(note);
            // Each note is checked alone so the failure message shows the note that differs; the
            // whole list is compared at the end.
            if (NotesFormat::encode({note}) != generalEncoding({note}))
                QFAIL(NotesFormat::encode({note}).constData());
        }
        QCOMPARE(NotesFormat::encode(notes), generalEncoding(notes));
    }

    // The store: what it loads, and that a file it could not fully read is kept before any write.
    void storeKeepsAnUnreadableFileAside_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("keptAside");
        // loaded counts the notes read, and keptAside says whether the first save sets the
        // original file aside.
        QTest::newRow("current form") << "current.json" << 2 << false;
        QTest::newRow("older form") << "legacy.json" << 2 << false;
        QTest::newRow("pinned of the wrong type") << "wrong-type-pinned.json" << 2 << true;
        QTest::newRow("a note without text") << "missing-text.json" << 1 << true;
        QTest::newRow("object at the top") << "not-an-array.json" << 0 << true;
        QTest::newRow("truncated") << "truncated.json" << 0 << true;
        QTest::newRow("empty file") << "empty-file.json" << 0 << true;
    }
    void storeKeepsAnUnreadableFileAside() {
        QFETCH(QString, name);
        QFETCH(int, loaded);
        QFETCH(bool, keptAside);
        const QByteArray original = fixture(name);
        QVERIFY(writeFile(notesFilePath(), original));

        // The store reads notes.json while it is constructed.
        NoteStore store(m_env->noteStoreSeams());
        QCOMPARE(store.notes().size(), loaded);
        QVERIFY(m_env->takePosted().isEmpty());
        QCOMPARE(readFile(notesFilePath()), original); // loading never writes
        QVERIFY(keptAsideFiles().isEmpty());

        // The save changes the list and starts a write; waitUntilWritten lets it finish before the
        // files are read.
        QVERIFY(store.save(QStringLiteral("new note")));
        store.waitUntilWritten();
        QCOMPARE(NotesFormat::decode(readFile(notesFilePath())).notes, store.notes());
        // The mirror gets the same bytes as the main file.
        QCOMPARE(readFile(mirrorPath()), readFile(notesFilePath()));
        const QStringList kept = keptAsideFiles();
        QCOMPARE(kept.size(), keptAside ? 1 : 0);
        if (keptAside)
            QCOMPARE(readFile(QDir(notesFolder()).filePath(kept.first())), original);

        // Only the first write after the load sets anything aside.
        QVERIFY(store.save(QStringLiteral("another")));
        store.waitUntilWritten();
        QCOMPARE(keptAsideFiles().size(), keptAside ? 1 : 0);
    }

    void storeKeepsAFileItCannotOpenAside() {
        // A folder where the file should be cannot be read, whoever runs the test.
        QVERIFY(QDir().mkpath(notesFilePath()));
        // A file inside the folder shows that the folder is set aside whole.
        QVERIFY(writeFile(notesFilePath() + QStringLiteral("/inside.txt"), "keep"));
        NoteStore store(m_env->noteStoreSeams());
        QVERIFY(store.notes().isEmpty());
        QVERIFY(store.save(QStringLiteral("new note")));
        // The directory set aside is already listed when save returns, before waitUntilWritten is
        // called.
        const QStringList kept =
            QDir(notesFolder()).entryList({QStringLiteral("notes.json.unreadable-*")}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        store.waitUntilWritten();
        QCOMPARE(readFile(QDir(notesFolder()).filePath(kept.first() + QStringLiteral("/inside.txt"))),
                 QByteArray("keep"));
        QCOMPARE(NotesFormat::decode(readFile(notesFilePath())).notes, store.notes());
    }

    // The writer encodes the file a piece at a time, straight into the files.
    void storeRewritesItsOwnFileUnchanged_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("fixture") << fixture(QStringLiteral("current.json"));
        QList<Note> notes = manyNotes(3000);
        // Binned dates are cleared, so emptying the recycle bin removes nothing and the list
        // written is the list read.
        for (Note& note : notes)
            note.deletedAt.reset();
        for (int i = 0; i < notes.size(); i += 250)
            notes[i].text += QStringView(u"\xd800 lone").toString(); // left to QJsonDocument
        // 400,000 slashes, each written as two bytes.
        notes[1].text = QString(400000, u'/');                       // a note larger than a piece
        // The expected bytes come from the general encoder, so the store's writer must reproduce
        // its output exactly.
        QTest::newRow("many pieces") << generalEncoding(notes);
    }
    void storeRewritesItsOwnFileUnchanged() {
        QFETCH(QByteArray, original);
        QVERIFY(writeFile(notesFilePath(), original));
        NoteStore store(m_env->noteStoreSeams());
        store.emptyRecycleBin(); // nothing binned: writes the same list
        store.waitUntilWritten();
        // Both files end up with exactly the bytes that were there before.
        QCOMPARE(readFile(notesFilePath()), original);
        QCOMPARE(readFile(mirrorPath()), original);
    }

    // A file of several megabytes is read and decoded a piece at a time and must read the same.
    void storeLoadsALargeFileWhole() {
        const QList<Note> notes = manyNotes(16000);
        const QByteArray bytes = NotesFormat::encode(notes);
        // Over 5 MB, so reading spans many pieces.
        QVERIFY(bytes.size() > 5'000'000);
        QVERIFY(writeFile(notesFilePath(), bytes));
        NoteStore store(m_env->noteStoreSeams());
        QCOMPARE(store.notes().size(), notes.size());
        QVERIFY(store.notes() == notes);
        QVERIFY(keptAsideFiles().isEmpty());
    }

    void missingFileGivesAnEmptyListAndTheFirstChangeCreatesBothFiles() {
        NoteStore store(m_env->noteStoreSeams());
        QVERIFY(store.notes().isEmpty());
        // The Attachments folder is made at construction, but neither notes file exists until a
        // change.
        QVERIFY(QFileInfo(QDir(notesFolder()).filePath(QStringLiteral("Attachments"))).isDir());
        QVERIFY(!QFile::exists(notesFilePath()));
        QVERIFY(!QFile::exists(mirrorPath()));
        // Emptying an empty bin still writes, and both files get an empty list.
        store.emptyRecycleBin();
        store.waitUntilWritten();
        QCOMPARE(readFile(notesFilePath()), QByteArray("[]"));
        QCOMPARE(readFile(mirrorPath()), QByteArray("[]"));
    }

    // What a list replaced as a whole freed goes back to the system only when asked, once per
    // replacement, after the writes asked before: handing it back after each such write held up the
    // keys typed meanwhile.
    void freedMemoryGoesBackOnlyWhenAsked() {
        int releases = 0;
        // The callback counts how often freed memory is handed back.
        NotesWriter writer(NotesWriter::defaultRetryInterval, [&releases] { ++releases; });
        QVERIFY(QDir().mkpath(notesFolder()));
        Note note;
        note.id = QUuid::createUuid();
        note.text = QStringLiteral("one");
        // Waits for the writer to finish, then returns the count so far.
        const auto settled = [&writer, &releases] {
            writer.waitUntilWritten();
            return releases;
        };

        // Writing a whole list replaces the previous one, but nothing goes back until asked.
        writer.write(notesFilePath(), QString(), {note});
        QCOMPARE(settled(), 0);
        writer.releaseFreedMemory();
        QCOMPARE(settled(), 1);
        // A second request with no new replacement hands back nothing.
        writer.releaseFreedMemory();
        QCOMPARE(settled(), 1);

        note.text = QStringLiteral("one, edited");
        // A change at one index is not a whole replacement, so the request after it releases
        // nothing.
        writer.write(notesFilePath(), QString(), {note}, NoteListChange::at(0));
        writer.releaseFreedMemory();
        QCOMPARE(settled(), 1);

        // A whole new list of two notes is a replacement again, so the next request makes the
        // second release.
        writer.write(notesFilePath(), QString(), {note, note});
        writer.releaseFreedMemory();
        QCOMPARE(settled(), 2);
        QCOMPARE(NotesFormat::decode(readFile(notesFilePath())).notes.size(), 2);
    }

private:
    // The reference encoding: each note as a QJsonObject from toJson, with the array written
    // compact by JsonFile.
    static QByteArray generalEncoding(const QList<Note>& notes) {
        QJsonArray array;
        for (const Note& note : notes)
            array.append(NotesFormat::toJson(note));
        return JsonFile::encodeCompact(array);
    }

    // Created in init and dropped in cleanup, so no state crosses from one test function to the
    // next.
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(NotesFileTest)
#include "tst_NotesFile.moc"
