#include "TestEnvironment.h"

#include "Features/Todo/TodoStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>

namespace {

// Ids in the upper-case, brace-less form the store writes; idC never appears in a file, so it
// serves as an unknown id.
const char* const idA = "0A6E7A57-0C39-4B40-9F55-1B7A00000001";
const char* const idB = "0A6E7A57-0C39-4B40-9F55-1B7A00000002";
const char* const idC = "0A6E7A57-0C39-4B40-9F55-1B7A00000003";

// Builds one stored task; passing no tick leaves out isChecked, which gives the older four-member
// form.
QJsonObject object(const char* id, const QString& text, bool done, std::optional<bool> checked,
                   double createdAt) {
    QJsonObject o{{"id", id}, {"text", text}, {"isDone", done}, {"createdAt", createdAt}};
    if (checked)
        o.insert("isChecked", *checked);
    return o;
}

// Single-line JSON, the form the store itself writes, so byte comparisons with stored() hold.
QByteArray compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QStringList texts(const QList<TodoItem>& items) {
    QStringList result;
    for (const TodoItem& item : items)
        result.append(item.text);
    return result;
}

// A wall-clock time in the process's local zone, which setTimeZone switches between rows.
Timestamp localTime(int y, int m, int d, int h, int min) {
    return Timestamp::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime));
}

// A null zone unsets TZ and goes back to the system zone; tzset makes the C runtime read TZ again
// before the next local-time conversion.
void setTimeZone(const QByteArray& zone) {
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

} // namespace

class TodoStoreTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;

    // The newest store, so stored() can wait for its writer; it must be cleared before that store
    // is destroyed.
    TodoStore* m_lastStore = nullptr;

    // The store is given the environment's clock, so advancing that clock drives its delayed
    // writes.
    std::unique_ptr<TodoStore> makeStore() {
        auto store = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), {}});
        m_lastStore = store.get();
        return store;
    }
    // The file once the store's writer has written what it was asked to.
    QByteArray stored() const {
        // With no live store there is nothing pending, and the file is read as it stands.
        if (m_lastStore)
            m_lastStore->waitUntilWritten();
        return readFile(m_file);
    }
    QJsonArray fileArray() const { return QJsonDocument::fromJson(stored()).array(); }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // The store must report this same path as its filePath.
        m_file = m_env->path(QStringLiteral("Documents/Brimwell/todos.json"));
        // Fixes the language of day labels such as "Saturday, Mar 7" that the dayGroups rows
        // expect.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() {
        m_lastStore = nullptr;
        m_env.reset();
        // Restores the zone after each test, so one dayGroups row's zone does not leak into the
        // next test.
        setTimeZone(QByteArray());
    }

    void freshInstallCreatesTheFileOnFirstAdd() {
        auto store = makeStore();
        QCOMPARE(store->filePath(), m_file);
        QVERIFY(store->items().isEmpty());
        QVERIFY(store->doneGroupedByDate().isEmpty());
        // Creating the store makes the folder but writes no file until the first change.
        QVERIFY(!QFile::exists(m_file));
        QVERIFY(QDir(m_env->path("Documents/Brimwell")).exists());

        // Surrounding whitespace is trimmed. The stored text escapes the slash as \/ and leaves é
        // unescaped, all on one line.
        const QUuid id = store->add(QStringLiteral("  buy a/b café\n"));
        const QByteArray bytes = stored();
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains(R"("text":"buy a\/b café")"));
        QVERIFY(bytes.contains(
            QByteArray(QByteArray("\"id\":\"") + id.toString(QUuid::WithoutBraces).toUpper().toLatin1())));
        const QJsonObject written = fileArray().at(0).toObject();
        // Five members: id, text, isDone, isChecked and createdAt, the last taken from the test
        // clock.
        QCOMPARE(written.size(), 5);
        QCOMPARE(written.value("isDone"), QJsonValue(false));
        QCOMPARE(written.value("isChecked"), QJsonValue(false));
        QCOMPARE(written.value("createdAt").toDouble(), m_env->clock().now().secondsSinceReferenceDate());
    }

    // Key order, the escaped slash and every digit of createdAt must survive a load followed by a
    // save.
    void roundTripsTheFileByteForByte() {
        const QByteArray original =
            R"([{"createdAt":702345678.1234567,"id":"0A6E7A57-0C39-4B40-9F55-1B7A00000001","isChecked":true,"isDone":false,"text":"a\/b"}])";
        QVERIFY(writeFile(m_file, original));
        auto store = makeStore();
        QCOMPARE(store->items().size(), 1);
        QVERIFY(store->save());
        QCOMPARE(stored(), original);
    }

    void editsFollowTheirRules() {
        auto store = makeStore();
        const QUuid a = store->add(QStringLiteral("a"));
        const QUuid b = store->add(QStringLiteral("b"));
        // Updates are trimmed; text that is only whitespace becomes empty, but the task stays.
        store->update(a, QStringLiteral("renamed "));
        QCOMPARE(store->items().at(0).text, QStringLiteral("renamed"));
        store->update(a, QStringLiteral("   "));
        QCOMPARE(store->items().at(0).text, QString());

        store->toggleCheck(b);
        QVERIFY(store->items().at(1).isChecked);
        QCOMPARE(store->todos().size(), 2);
        // Moving to done also ticks the task, and moving it back keeps the tick.
        store->moveToDone(a);
        QVERIFY(store->items().at(0).isDone && store->items().at(0).isChecked);
        store->moveBack(a);
        QVERIFY(!store->items().at(0).isDone);
        QVERIFY(store->items().at(0).isChecked);
        store->remove(b);
        QCOMPARE(store->items().size(), 1);
        QCOMPARE(fileArray().size(), 1);
    }

    // Offsets and destination index only the open tasks A to D, and the destination counts
    // positions before the moved tasks are taken out. Example: moving {0, 2} to 4 puts A and C
    // after D, giving B D A C, while a destination inside or at the moved set leaves the order as
    // it was.
    void move_data() {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first down one") << QList<int>{0} << 2 << QStringList{"B", "A", "C", "D"};
        QTest::newRow("last to top") << QList<int>{3} << 0 << QStringList{"D", "A", "B", "C"};
        QTest::newRow("several to the count") << QList<int>{0, 2} << 4 << QStringList{"B", "D", "A", "C"};
        QTest::newRow("several upwards") << QList<int>{1, 3} << 0 << QStringList{"B", "D", "A", "C"};
        QTest::newRow("destination inside the set")
            << QList<int>{1, 2} << 2 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("destination at the set") << QList<int>{1, 2} << 1 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("spread around") << QList<int>{0, 3} << 2 << QStringList{"B", "A", "D", "C"};
        QTest::newRow("onto itself") << QList<int>{2} << 2 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("just after itself") << QList<int>{2} << 3 << QStringList{"A", "B", "C", "D"};
    }
    // The done tasks sit between the open ones in the file. After a move, both items() and the
    // rewritten file list the open tasks first and then the done ones.
    void move() {
        QFETCH(QList<int>, offsets);
        QFETCH(int, destination);
        QFETCH(QStringList, expected);
        // Done tasks interleaved with the open ones, stored oldest first.
        QJsonArray array{
            object(idA, "old done", true, true, 100),
            object("0A6E7A57-0C39-4B40-9F55-1B7A0000000A", "A", false, false, 1),
            object("0A6E7A57-0C39-4B40-9F55-1B7A0000000B", "B", false, true, 2),
            object(idB, "new done", true, true, 300),
            object("0A6E7A57-0C39-4B40-9F55-1B7A0000000C", "C", false, false, 3),
            object("0A6E7A57-0C39-4B40-9F55-1B7A0000000D", "D", false, false, 4),
        };
        QVERIFY(writeFile(m_file, compact(array)));
        auto store = makeStore();
        store->move(offsets, destination);
        // Done tasks follow newest first: "new done" (300) before "old done" (100).
        const QStringList all = expected + QStringList{"new done", "old done"};
        QCOMPARE(texts(store->items()), all);
        QStringList inFile;
        for (const QJsonValue& value : fileArray())
            inFile.append(value.toObject().value("text").toString());
        QCOMPARE(inFile, all);
    }

    void loadsOlderAndMixedFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("older form") << compact({object(idA, "a", true, std::nullopt, 1),
                                                object(idB, "b", false, std::nullopt, 2)})
                                    << QList<bool>{true, false};
        // Task by task: a task of the older form takes its tick from isDone, the others keep theirs.
        QTest::newRow("mixed: each task keeps its own tick")
            << compact({object(idA, "a", true, false, 1), object(idB, "b", false, std::nullopt, 2),
                        object(idC, "c", false, true, 3)})
            << QList<bool>{false, false, true};
        QTest::newRow("current form")
            << compact({object(idA, "a", true, false, 1), object(idB, "b", false, true, 2)})
            << QList<bool>{false, true};
    }
    // For a task without isChecked, the tick comes from isDone; tasks that have isChecked keep
    // their own value.
    void loadsOlderAndMixedFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(QList<bool>, checked);
        QVERIFY(writeFile(m_file, contents));
        auto store = makeStore();
        QCOMPARE(store->items().size(), checked.size());
        for (int i = 0; i < checked.size(); ++i)
            QCOMPARE(store->items().at(i).isChecked, checked.at(i));
        // Tasks load in file order.
        QCOMPARE(store->items().at(0).id, QUuid::fromString(QLatin1String(idA)));

        // Loading writes nothing, not even later.
        m_env->clock().advanceSeconds(1.0);
        QCOMPARE(stored(), contents);

        // Any later change rewrites every task in the current five-member form, including the ones
        // that were loaded in the older form.
        store->toggleCheck(QUuid::fromString(QLatin1String(idB)));
        for (const QJsonValue& value : fileArray())
            QCOMPARE(value.toObject().size(), 5);
    }

    // Rows: empty, truncated, an object instead of an array, and members of the wrong types; each
    // is undecodable as a list.
    void undecodableFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken") << QByteArray("[{\"id\":");
        QTest::newRow("other json") << QByteArray(R"({"todos":[]})");
        QTest::newRow("wrong types") << QByteArray(
            R"([{"id":"x","text":1,"isDone":"no","createdAt":"now"}])");
    }
    void undecodableFileIsKeptAside() {
        QFETCH(QByteArray, contents);
        QVERIFY(writeFile(m_file, contents));
        auto store = makeStore();
        QVERIFY(store->items().isEmpty());
        m_env->clock().advanceSeconds(1.0);
        QCOMPARE(stored(), contents);

        store->add(QStringLiteral("new"));
        QCOMPARE(fileArray().size(), 1);
        const QStringList kept = QDir(m_env->path("Documents/Brimwell"))
                                     .entryList({QStringLiteral("todos.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(m_env->path("Documents/Brimwell/" + kept.first())), contents);
    }

    // "[]" is a valid empty list, so adding to it keeps no unreadable copy.
    void emptyArrayLoadsAsEmptyList() {
        QVERIFY(writeFile(m_file, "[]"));
        auto store = makeStore();
        QVERIFY(store->items().isEmpty());
        store->add(QStringLiteral("x"));
        QVERIFY(QDir(m_env->path("Documents/Brimwell")).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    }

    // Each change is written at once, and a further write follows after a delay. Per the burst
    // below, that delay is more than 0.25 s and at most 0.35 s after the last change.
    void writesAgainAfterTheLastChange() {
        auto store = makeStore();
        QVERIFY(!QFile::exists(m_file));
        m_env->clock().advanceSeconds(1.0);
        QVERIFY(!QFile::exists(m_file)); // creating the store writes nothing

        store->add(QStringLiteral("first"));
        const QByteArray written = stored();
        // The file is replaced from outside after the first write had already finished.
        QVERIFY(writeFile(m_file, "overwritten"));
        m_env->clock().advanceSeconds(0.35);
        // The file replaced behind the store's back gets the list back; what replaced it is not
        // written over blindly but kept aside.
        QTRY_COMPARE(stored(), written);
        const QStringList kept =
            QDir(m_env->path("Documents/Brimwell")).entryList({"todos.json.unreadable-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(m_env->path("Documents/Brimwell/" + kept.first())), QByteArray("overwritten"));

        // A burst restarts the delay at each change; one more write follows the last one.
        store->add(QStringLiteral("second"));
        // The second change restarts the delay, so the pending write now counts from the third
        // change.
        m_env->clock().advanceSeconds(0.2);
        store->add(QStringLiteral("third"));
        // The burst's own immediate writes have finished here.
        const QByteArray afterBurst = stored();
        QVERIFY(writeFile(m_file, "overwritten"));
        m_env->clock().advanceSeconds(0.25);
        // Only 0.25 s have passed since the last change, so the delayed write has not run yet.
        QCOMPARE(stored(), QByteArray("overwritten"));
        m_env->clock().advanceSeconds(0.1);
        // At 0.35 s the delayed write restores the list.
        QTRY_COMPARE(stored(), afterBurst);
    }

    // Both rows read the file with no wait, so the last edits must be on disk by the time the
    // signal returns or the store is gone.
    void theLastListIsOnDiskAtQuitAndWhenTheStoreGoes_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("the application quits (also on SIGTERM)") << true;
        QTest::newRow("the store goes") << false;
    }
    void theLastListIsOnDiskAtQuitAndWhenTheStoreGoes() {
        QFETCH(bool, quit);
        auto store = makeStore();
        const QUuid id = store->add(QStringLiteral("t"));
        // Typing in a row: one edit per keystroke, each handed to the writer thread at once.
        QString typed = QStringLiteral("t");
        for (const QChar letter : QStringLiteral("ype every letter")) {
            typed += letter;
            store->update(id, typed);
        }
        // The exact bytes the store would write for its current items.
        const QByteArray expected = TodoStore::encode(store->items());
        if (quit) {
            // Emits aboutToQuit directly, as a real quit would.
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        } else {
            // Cleared first, so that nothing later reaches into the destroyed store.
            m_lastStore = nullptr;
            store.reset();
        }
        QCOMPARE(readFile(m_file), expected);
        QCOMPARE(QJsonDocument::fromJson(expected).array().at(0).toObject().value("text").toString(),
                 QStringLiteral("type every letter"));
    }

    // The file holds two tasks that share idA. An edit of a known id changes only the first of
    // them, while an unknown id changes nothing and writes nothing. Remove takes away every task
    // with the id, and it rewrites the file even when no task matches.
    void duplicateIdsAndUnknownIds_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QStringList>("expectedTexts");
        QTest::addColumn<bool>("fileRewritten");
        for (const char* op : {"update", "toggleCheck", "moveToDone", "moveBack"}) {
            QTest::addRow("%s first of two", op) << QString(op) << true << QStringList{"a", "twin"} << true;
            QTest::addRow("%s unknown", op) << QString(op) << false << QStringList{"a", "twin"} << false;
        }
        QTest::newRow("delete removes both") << QString("delete") << true << QStringList{} << true;
        QTest::newRow("delete unknown rewrites")
            << QString("delete") << false << QStringList{"a", "twin"} << true;
    }
    void duplicateIdsAndUnknownIds() {
        QFETCH(QString, operation);
        QFETCH(bool, known);
        QFETCH(QStringList, expectedTexts);
        QFETCH(bool, fileRewritten);
        // Older form, so any rewrite shows as a fifth member.
        const QByteArray contents =
            compact({object(idA, "a", false, std::nullopt, 1), object(idA, "twin", false, std::nullopt, 2)});
        QVERIFY(writeFile(m_file, contents));
        auto store = makeStore();
        const QList<TodoItem> before = store->items();
        const QUuid id = QUuid::fromString(QLatin1String(known ? idA : idC));
        QSignalSpy changed(store.get(), &TodoStore::itemsChanged);

        if (operation == "update")
            store->update(id, QStringLiteral(" edited "));
        else if (operation == "toggleCheck")
            store->toggleCheck(id);
        else if (operation == "moveToDone")
            store->moveToDone(id);
        else if (operation == "moveBack")
            store->moveBack(id);
        else
            store->remove(id);

        QStringList storedTexts = texts(store->items());
        if (operation == "update" && known)
            expectedTexts[0] = QStringLiteral("edited");
        QCOMPARE(storedTexts, expectedTexts);
        // A rewrite and one itemsChanged signal go together; with no rewrite, no signal is sent.
        QCOMPARE(stored() != contents, fileRewritten);
        QCOMPARE(changed.size(), fileRewritten ? 1 : 0);
        if (known && expectedTexts.size() == 2) {
            QCOMPARE(store->items().at(1), before.at(1)); // the twin is untouched
            // moveBack on a task that is already open leaves it equal, yet the file is still
            // rewritten.
            QCOMPARE(store->items().at(0) != before.at(0), operation != "moveBack");
        }
    }

    // Done tasks are ordered newest createdAt first, and equal dates keep their stored order:
    // "first" (5) comes before "second" (5).
    void doneKeepsStoredOrderForEqualDates() {
        QVERIFY(writeFile(m_file,
                          compact({object(idA, "first", true, true, 5), object(idB, "newer", true, true, 9),
                                   object(idC, "second", true, true, 5)})));
        auto store = makeStore();
        QCOMPARE(texts(store->done()), (QStringList{"newer", "first", "second"}));
    }

    // Created and now are wall times in the row's zone. Labels read "Today", "Yesterday", or a
    // weekday with month and day. In the spring row, now is Mar 9 00:30; 00:10 that day falls
    // under Today, both Mar 8 times under Yesterday, and Mar 7 23:50 under Saturday, across a
    // 23-hour day.
    void dayGroups_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<QDateTime>>("created");
        QTest::addColumn<QStringList>("labels"); // one per group, newest first
        QTest::addColumn<QList<int>>("sizes");

        auto at = [](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min));
        };
        QTest::newRow("after the spring change (23 h day)")
            << QByteArray("America/New_York") << at(2026, 3, 9, 0, 30)
            << QList<QDateTime>{at(2026, 3, 9, 0, 10), at(2026, 3, 8, 23, 50), at(2026, 3, 8, 0, 10),
                                at(2026, 3, 7, 23, 50)}
            << QStringList{"Today", "Yesterday", "Saturday, Mar 7"} << QList<int>{1, 2, 1};
        QTest::newRow("after the autumn change (25 h day)")
            << QByteArray("Europe/Berlin") << at(2026, 10, 26, 23, 30)
            << QList<QDateTime>{at(2026, 10, 26, 0, 5), at(2026, 10, 25, 0, 5), at(2026, 10, 25, 23, 55),
                                at(2026, 10, 24, 23, 55)}
            << QStringList{"Today", "Yesterday", "Saturday, Oct 24"} << QList<int>{1, 2, 1};
        // Dec 30 of two years gets two groups with different weekdays. The labels carry no year,
        // so the groups come from the dates themselves.
        QTest::newRow("year boundary")
            << QByteArray("Europe/Berlin") << at(2026, 1, 1, 9, 0)
            << QList<QDateTime>{at(2025, 12, 31, 23, 59), at(2025, 12, 30, 8, 0), at(2024, 12, 30, 8, 0)}
            << QStringList{"Yesterday", "Tuesday, Dec 30", "Monday, Dec 30"} << QList<int>{1, 1, 1};
        QTest::newRow("ordered by date, not by label text")
            << QByteArray("UTC") << at(2025, 3, 20, 12, 0)
            << QList<QDateTime>{at(2025, 3, 5, 10, 0), at(2025, 3, 11, 10, 0), at(2025, 3, 14, 10, 0),
                                at(2025, 3, 17, 10, 0)}
            << QStringList{"Monday, Mar 17", "Friday, Mar 14", "Tuesday, Mar 11", "Wednesday, Mar 5"}
            << QList<int>{1, 1, 1, 1};
        // The 2014 and 2025 Mar 5 tasks share a label but not a day, so they form two groups: 2025
        // first with two tasks, then 2014 with one.
        QTest::newRow("same label in two years stays apart")
            << QByteArray("UTC") << at(2025, 6, 1, 12, 0)
            << QList<QDateTime>{at(2014, 3, 5, 9, 0), at(2025, 3, 5, 9, 0), at(2025, 3, 5, 18, 0)}
            << QStringList{"Wednesday, Mar 5", "Wednesday, Mar 5"} << QList<int>{2, 1};
    }
    void dayGroups() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QList<QDateTime>, created);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, sizes);
        setTimeZone(zone);
        // Both named zones are off UTC in January, so a zero offset would show that TZ was not
        // applied.
        if (zone != "UTC") // the zone really applies, or the daylight-saving rows would prove nothing
            QVERIFY(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc() != 0);

        QJsonArray array;
        for (int i = 0; i < created.size(); ++i) {
            // Reads each created time as local wall time in the zone just set.
            const QDateTime local(created[i].date(), created[i].time(), Qt::LocalTime);
            array.append(object(
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1().constData(),
                QString::number(i), true, true, Timestamp::fromDateTime(local).secondsSinceReferenceDate()));
        }
        QVERIFY(writeFile(m_file, compact(array)));
        // The clock is set before the store is made, since Today and Yesterday are measured from
        // it.
        m_env->clock().setNow(localTime(now.date().year(), now.date().month(), now.date().day(),
                                        now.time().hour(), now.time().minute()));
        auto store = makeStore();

        const QList<TodoStore::DoneGroup> groups = store->doneGroupedByDate();
        QStringList gotLabels;
        QList<int> gotSizes;
        for (const TodoStore::DoneGroup& group : groups) {
            gotLabels.append(group.label);
            gotSizes.append(group.items.size());
            // Within a group, tasks run newest first.
            for (int i = 1; i < group.items.size(); ++i)
                QVERIFY(group.items[i - 1].createdAt >= group.items[i].createdAt);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotSizes, sizes);
        // Groups run strictly newest day first, judged by their day and not by their label.
        for (int i = 1; i < groups.size(); ++i)
            QVERIFY(groups[i - 1].day > groups[i].day);
    }
};

QTEST_GUILESS_MAIN(TodoStoreTest)
#include "tst_TodoStore.moc"
