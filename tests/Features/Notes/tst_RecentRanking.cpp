#include "Features/Notes/RecentRanking.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

Note noteAt(double createdAt) {
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = Timestamp(createdAt);
    return note;
}

using Order = RecentRanking::Order;

// The ranking by brute force: every admitted note ordered, the first count kept.
std::vector<qsizetype> sortedHead(const QList<Note>& notes, int count, Order order,
                                  const RecentRanking::Admits& admits) {
    std::vector<qsizetype> all;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!admits || admits(notes.at(i)))
            all.push_back(i);
    }
    std::stable_sort(all.begin(), all.end(), [&notes, order](qsizetype a, qsizetype b) {
        return RecentRanking::ranksAbove(order, notes.at(a), a, notes.at(b), b);
    });
    all.resize(std::min<size_t>(all.size(), size_t(count)));
    return all;
}

} // namespace

class RecentRankingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Random edits, pins, bins, restores and new notes, followed one at a time, always give what a
    // pass over the whole list gives: with ties of dates, with a test, and in both orders.
    void followsChangesAsAPassOverTheListWould_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("filtered");
        const int edited = int(Order::lastEdited);
        QTest::newRow("five live by edit") << 5 << edited << false;
        QTest::newRow("five live and tagged by edit") << 5 << edited << true;
        QTest::newRow("one by edit") << 1 << edited << false;
        QTest::newRow("none") << 0 << edited << false;
        QTest::newRow("five of all by creation") << 5 << int(Order::created) << false;
    }
    void followsChangesAsAPassOverTheListWould() {
        QFETCH(int, count);
        QFETCH(int, order);
        QFETCH(bool, filtered);
        RecentRanking::Admits admits;
        if (filtered)
            admits = [](const Note& note) {
                return note.isLive() && note.tags.contains(QStringLiteral("work"));
            };
        else if (Order(order) == Order::lastEdited)
            admits = [](const Note& note) { return note.isLive(); };
        QRandomGenerator random(count * 4 + order * 2 + filtered);
        QList<Note> notes;
        for (int i = 0; i < 40; ++i)
            notes.append(noteAt(100 + random.bounded(20)));
        RecentRanking ranking(count, Order(order), admits);
        for (int step = 0; step < 3000; ++step) {
            qsizetype index = random.bounded(int(notes.size()));
            switch (random.bounded(6)) {
            case 0:
                notes[index].updatedAt = Timestamp(100 + random.bounded(40)); // a tie now and then
                break;
            case 1:
                notes[index].deletedAt = Timestamp(150);
                break;
            case 2:
                notes[index].deletedAt.reset();
                break;
            case 3:
                notes[index].tags = random.bounded(2) ? QStringList{QStringLiteral("work")} : QStringList();
                break;
            case 4:
                notes.append(noteAt(100 + random.bounded(40)));
                index = notes.size() - 1;
                break;
            default:
                notes[index].pinned = !notes[index].pinned;
                break;
            }
            ranking.noteChanged(notes, index);
            if (ranking.indices(notes) != sortedHead(notes, count, Order(order), admits))
                QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
        }
    }

    // A change of one note does not pass over the list again: typing into a note of a long list
    // asks the test of a handful of notes at most, not of every note.
    void aChangeOfOneNoteLooksAtThatNoteAlone() {
        int asked = 0;
        QList<Note> notes;
        for (int i = 0; i < 10000; ++i)
            notes.append(noteAt(1000 + i));
        RecentRanking ranking(5, Order::lastEdited, [&asked](const Note&) {
            ++asked;
            return true;
        });
        QCOMPARE(ranking.indices(notes).front(), qsizetype(9999));
        QVERIFY(asked <= 10000);

        asked = 0;
        for (int edit = 0; edit < 100; ++edit) {
            const qsizetype index = (edit % 3 == 0) ? 9999 - edit % 5 : edit * 37; // recent or old notes
            notes[index].updatedAt = Timestamp(20000 + 2 * edit);
            ranking.noteChanged(notes, index);
            QCOMPARE(ranking.indices(notes).front(), index);
            notes.append(noteAt(20001 + 2 * edit));
            ranking.noteChanged(notes, notes.size() - 1);
            QCOMPARE(ranking.indices(notes).front(), notes.size() - 1);
        }
        QVERIFY2(asked <= 200, qPrintable(QString::number(asked)));
    }

    // Binning a note of a full ranking leaves a place that any note may take: the next read passes
    // over the list again.
    void aNoteLeavingAFullRankingMakesTheNextReadPassOverTheList() {
        QList<Note> notes;
        for (int i = 0; i < 8; ++i)
            notes.append(noteAt(i));
        RecentRanking ranking(3, Order::lastEdited, [](const Note& note) { return note.isLive(); });
        QCOMPARE(ranking.indices(notes), (std::vector<qsizetype>{7, 6, 5}));
        notes[6].deletedAt = Timestamp(50);
        ranking.noteChanged(notes, 6);
        QVERIFY(!ranking.isCurrent());
        QCOMPARE(ranking.indices(notes), (std::vector<qsizetype>{7, 5, 4}));
    }
};

QTEST_GUILESS_MAIN(RecentRankingTest)
#include "tst_RecentRanking.moc"
