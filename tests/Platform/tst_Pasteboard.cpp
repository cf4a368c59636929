/*
 * Tests QtPasteboard over this process's clipboard, and FakePasteboard against the same rules.
 * These rules cover change counts for the pasteboard's own writes and for other writers, images
 * read back, the secret hint hiding text, PRIMARY not counting as the pasteboard, and reads
 * dropped with their context. Reads answer through a callback, so readNow spins the event loop
 * until one arrives. The fake's rows check that its snapshots carry the same change count,
 * answered flag, text and secret mark as the real reads above.
 */
#include "FakePasteboard.h"

#include "Platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// The pasteboard over QClipboard (offscreen, so the clipboard lives in this process) and the
// rules its fake shares with it.
class tst_Pasteboard : public QObject {
    Q_OBJECT

private:
    // The callback is bound to a local context; qWaitFor processes events for up to 2 s, and
    // qFatal stops the run rather than dereferencing an empty result.
    static PasteboardSnapshot readNow(Pasteboard& pasteboard, Pasteboard::Contents contents) {
        std::optional<PasteboardSnapshot> result;
        QObject context;
        pasteboard.read(contents, &context, [&](const PasteboardSnapshot& snapshot) { result = snapshot; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 2000))
            qFatal("the read never completed");
        return *result;
    }

private Q_SLOTS:
    // One write raises the count by exactly one and emits changed once, even though the clipboard
    // also reports the change.
    void ownWriteCountsOnceAndReturnsItsCount() {
        QtPasteboard pasteboard;
        QSignalSpy changed(&pasteboard, &Pasteboard::changed);
        const int before = pasteboard.changeCount();
        const int written = pasteboard.setText(QStringLiteral("hello"));
        QCOMPARE(written, before + 1);
        QCOMPARE(pasteboard.changeCount(), written);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(pasteboard.text(), QStringLiteral("hello"));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("hello"));
    }

    void imageWriteReadsBack() {
        QtPasteboard pasteboard;
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const int written = pasteboard.setImage(picture);
        QCOMPARE(pasteboard.changeCount(), written);
        const PasteboardSnapshot snapshot = readNow(pasteboard, Pasteboard::Content::Image);
        QVERIFY(snapshot.answered);
        QCOMPARE(snapshot.changeCount, written);
        QCOMPARE(snapshot.image.size(), QSize(8, 6));
    }

    void anotherWriterIsCountedAndRead() {
        QtPasteboard pasteboard;
        const int before = pasteboard.changeCount();
        QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"), QClipboard::Clipboard);
        // Another writer's change reaches the pasteboard through the event loop, hence the
        // retrying compare.
        QTRY_COMPARE(pasteboard.changeCount(), before + 1);
        const PasteboardSnapshot snapshot = readNow(pasteboard, Pasteboard::Content::Text);
        QVERIFY(snapshot.answered);
        QCOMPARE(snapshot.text, std::optional<QString>(QStringLiteral("from elsewhere")));
    }

    void primarySelectionIsNotThePasteboard() {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no PRIMARY selection");
        QtPasteboard pasteboard;
        const int before = pasteboard.changeCount();
        QGuiApplication::clipboard()->setText(QStringLiteral("selected"), QClipboard::Selection);
        // Gives any selection change notice its chance to arrive before checking that the count
        // stayed put.
        QCoreApplication::processEvents();
        QCOMPARE(pasteboard.changeCount(), before);
    }

    void secretMarkHidesTheText() {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("hunter2"));
        // The hint sits beside real text; the read must still report no text and mark it secret.
        data->setData(Pasteboard::secretHintFormat(), "secret");
        QtPasteboard pasteboard;
        pasteboard.setMimeData(data);
        const PasteboardSnapshot snapshot = readNow(pasteboard, Pasteboard::Content::Text);
        QVERIFY(snapshot.secret);
        QVERIFY(!snapshot.text.has_value());
    }

    void readAfterTheContextIsGoneIsDropped() {
        FakePasteboard pasteboard;
        pasteboard.copyText(QStringLiteral("x"));
        bool called = false;
        {
            QObject context;
            pasteboard.read(Pasteboard::Content::Text, &context,
                            [&](const PasteboardSnapshot&) { called = true; });
        }
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void fakeAnswersLikeTheRealOne_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("secret");
        // Kind 0 is text, 1 a picture only, 2 a secret, and 3 text whose owner never answers.
        QTest::newRow("text") << 0 << true << true << false;
        QTest::newRow("picture only") << 1 << true << false << false;
        QTest::newRow("secret") << 2 << true << false << true;
        QTest::newRow("owner hung") << 3 << false << false << false;
    }

    void fakeAnswersLikeTheRealOne() {
        QFETCH(int, kind);
        QFETCH(bool, answered);
        QFETCH(bool, hasText);
        QFETCH(bool, secret);
        FakePasteboard pasteboard;
        QSignalSpy changed(&pasteboard, &Pasteboard::changed);
        int count = 0;
        switch (kind) {
        case 0:
        case 3:
            count = pasteboard.copyText(QStringLiteral("words"));
            break;
        case 1:
            count = pasteboard.copyImage(QImage(4, 4, QImage::Format_RGB32));
            break;
        case 2:
            count = pasteboard.copySecret(QStringLiteral("hunter2"));
            break;
        }
        // Set after the copy, so the copy itself still counts as one change.
        pasteboard.answering = kind != 3;
        QCOMPARE(changed.count(), 1);
        const PasteboardSnapshot snapshot = readNow(pasteboard, Pasteboard::Content::Text);
        // Even an unanswered read carries the count of the copy it was for.
        QCOMPARE(snapshot.changeCount, count);
        QCOMPARE(snapshot.answered, answered);
        QCOMPARE(snapshot.text.has_value(), hasText);
        QCOMPARE(snapshot.secret, secret);
    }
};

// A full application is needed for the clipboard, unlike the GUI-less tests.
QTEST_MAIN(tst_Pasteboard)
#include "tst_Pasteboard.moc"
