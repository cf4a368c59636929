/*
 * Tests ScreenshotHistory's static list functions on lists written as letter strings. items builds
 * one ScreenshotItem per letter, with a deterministic id and pinning taken from the case. pattern
 * turns a list back into letters, so each row compares strings after calling effectiveMaximum,
 * insert, trim or sortForDisplay.
 */
#include "Services/Screenshot/ScreenshotHistory.h"

#include <QTest>

namespace {

// A list written as a string: one letter per item, upper case pinned ("AB" pinned, "c" not).
// Timestamps count down from the left, so the string is already in display order.
QList<ScreenshotItem> items(const QString& pattern) {
    QList<ScreenshotItem> result;
    // Timestamps start at 1000 and go down one per letter. "Abc", for example, gives pinned a at
    // 1000, b at 999 and c at 998.
    double time = 1000.0;
    for (const QChar letter : pattern) {
        ScreenshotItem item;
        // A name-based version 5 UUID of the lower-case letter always gives the same id, which is
        // what lets pattern map ids back to letters.
        item.id = QUuid::createUuidV5(QUuid(), QString(letter.toLower()));
        item.isPinned = letter.isUpper();
        item.timestamp = Timestamp(time--);
        result.append(item);
    }
    return result;
}

QString pattern(const QList<ScreenshotItem>& list) {
    QString result;
    for (const ScreenshotItem& item : list) {
        // Each of the 26 letters is tried against the id; an item whose id matches none adds
        // nothing to the string.
        for (char c = 'a'; c <= 'z'; ++c) {
            if (QUuid::createUuidV5(QUuid(), QString(QChar(c))) == item.id)
                result.append(item.isPinned ? QChar(c).toUpper() : QChar(c));
        }
    }
    return result;
}

// At time 2000 the capture is newer than any item built by items, whose times start at 1000.
ScreenshotItem newCapture(QChar letter, double time) {
    ScreenshotItem item;
    item.id = QUuid::createUuidV5(QUuid(), QString(letter));
    item.timestamp = Timestamp(time);
    return item;
}

} // namespace

class tst_ScreenshotHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows: a stored 0 or a negative value gives 20, and a positive value is used as it is.
    void effectiveMaximum_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("maximum");
        QTest::newRow("absent reads 0") << 0 << 20;
        QTest::newRow("negative") << -4 << 20;
        QTest::newRow("ten") << 10 << 10;
        QTest::newRow("thirty") << 30 << 30;
    }
    void effectiveMaximum() {
        QFETCH(int, stored);
        QFETCH(int, maximum);
        QCOMPARE(ScreenshotHistory::effectiveMaximum(stored), maximum);
    }

    // A new capture goes to the head of the unpinned group and the list is trimmed to the limit,
    // removing only unpinned items, oldest first.
    void captureAndTrim_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << "" << 10 << "z";
        // 3 pinned, 7 unpinned and the new z make 11 items, so trimming to 10 drops j, the oldest
        // unpinned item.
        QTest::newRow("3 pinned + 7 unpinned, maximum 10") << "ABCdefghij" << 10 << "ABCzdefghi";
        // The pinned items alone exceed the limit, so every unpinned item, the new capture
        // included, is removed, and no pinned item is.
        QTest::newRow("12 pinned, maximum 10: the capture goes again")
            << "ABCDEFGHIJKL" << 10 << "ABCDEFGHIJKL";
        QTest::newRow("room left") << "Abc" << 10 << "Azbc";
        QTest::newRow("maximum 1 with 1 pinned") << "A" << 1 << "A";
    }
    void captureAndTrim() {
        QFETCH(QString, before);
        QFETCH(int, maximum);
        QFETCH(QString, after);
        QList<ScreenshotItem> list = items(before);
        ScreenshotHistory::insert(list, newCapture(QLatin1Char('z'), 2000.0));
        ScreenshotHistory::trim(list, maximum);
        QCOMPARE(pattern(list), after);
    }

    void lowerTheMaximum_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed");
        QTest::newRow("15 to 10 keeps the newest unpinned") << "AObcdefghijklmn" << 10 << "AObcdefghi" << 5;
        QTest::newRow("pinned beyond the limit stay") << "ABCde" << 2 << "ABC" << 2;
    }
    void lowerTheMaximum() {
        QFETCH(QString, before);
        QFETCH(int, maximum);
        QFETCH(QString, after);
        QFETCH(int, removed);
        QList<ScreenshotItem> list = items(before);
        // trim returns the removed items, so its size is the number dropped.
        QCOMPARE(ScreenshotHistory::trim(list, maximum).size(), removed);
        QCOMPARE(pattern(list), after);
    }

    void pinningSortsPinnedFirstNewestFirst() {
        QList<ScreenshotItem> list = items("Abcd");
        list[3].isPinned = true; // d, the oldest, is pinned now
        // Pinned items come first, and each group is sorted newest first: D, at 997, follows A, at
        // 1000.
        ScreenshotHistory::sortForDisplay(list);
        QCOMPARE(pattern(list), QStringLiteral("ADbc"));
        list[0].isPinned = false; // a unpinned: back among the others by time
        ScreenshotHistory::sortForDisplay(list);
        QCOMPARE(pattern(list), QStringLiteral("Dabc"));
    }
};

QTEST_GUILESS_MAIN(tst_ScreenshotHistory)
#include "tst_ScreenshotHistory.moc"
