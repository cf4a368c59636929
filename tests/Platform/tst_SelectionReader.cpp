#include "Platform/X11/SelectionReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

// Reading another program's clipboard over a real X server: a private Xvfb started and stopped
// here, xclip as the owner, and a connection of the test's own as an owner that never answers.
class tst_SelectionReader : public QObject {
    Q_OBJECT

private:
    QProcess m_server;
    QByteArray m_display;

    // Makes xclip own CLIPBOARD (or another selection) with the given text under the given target,
    // in the foreground so the test can stop it.
    bool startOwner(QProcess& owner, const QByteArray& text, const QString& target = {},
                    const QByteArray& selection = "CLIPBOARD") {
        QStringList arguments{QStringLiteral("-quiet"), QStringLiteral("-selection"),
                              QString::fromLatin1(selection).toLower(), QStringLiteral("-i")};
        if (!target.isEmpty())
            arguments << QStringLiteral("-t") << target;
        // From a file: xclip has read all of it once it owns the selection, however large.
        QTemporaryFile input;
        if (!input.open() || input.write(text) != text.size() || !input.flush())
            return false;
        arguments << input.fileName();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        owner.setProcessEnvironment(environment);
        owner.start(QStringLiteral("xclip"), arguments);
        if (!owner.waitForStarted(5000))
            return false;
        return waitForOwner(selection, 10000);
    }

    bool waitForOwner(const QByteArray& selection = "CLIPBOARD", int timeoutMs = 2000) {
        xcb_connection_t* connection = xcb_connect(m_display.constData(), nullptr);
        const bool owned = QTest::qWaitFor(
            [connection, &selection] {
                auto* atom = xcb_intern_atom_reply(
                    connection,
                    xcb_intern_atom(connection, 0, uint16_t(selection.size()), selection.constData()),
                    nullptr);
                auto* owner = xcb_get_selection_owner_reply(
                    connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
                const bool found = owner && owner->owner != XCB_NONE;
                std::free(atom);
                std::free(owner);
                return found;
            },
            timeoutMs);
        xcb_disconnect(connection);
        return owned;
    }

    // A 5 x 7 picture as an owner offers it.
    static QByteArray pictureAsPng() {
        QImage picture(5, 7, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

    // A photo-sized picture stored without compression: more bytes than a text is ever read.
    static QByteArray largePictureAsPng(QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG", 100);
        return png;
    }

    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("Xvfb and xclip are needed");
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY(m_server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
        m_display = ':' + m_server.readLine().trimmed();
    }

    void cleanupTestCase() { stop(m_server); }

    void noOwnerAnswersEmpty() {
        SelectionReader reader(m_display);
        const PasteboardSnapshot snapshot = reader.read(Pasteboard::Content::Text, 3, 500);
        QVERIFY(reader.isConnected());
        QVERIFY(snapshot.answered);
        QCOMPARE(snapshot.changeCount, 3);
        QVERIFY(!snapshot.text.has_value());
    }

    void readsText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("primary"); // the text is selected rather than copied
        QTest::newRow("plain") << QByteArray("copied words") << false;
        QTest::newRow("accents and newlines") << QByteArray("caf\xc3\xa9\n  line two  \n") << false;
        // Far above one request: the owner sends it in INCR chunks.
        QTest::newRow("large") << QByteArray(3 * 1024 * 1024, 'x') << false;
        QTest::newRow("selected, for a middle-click") << QByteArray("selected words") << true;
        QTest::newRow("selected, large") << QByteArray(3 * 1024 * 1024, 'y') << true;
    }

    void readsText() {
        QFETCH(QByteArray, text);
        QFETCH(bool, primary);
        QProcess owner;
        QVERIFY(startOwner(owner, text, {}, primary ? "PRIMARY" : "CLIPBOARD"));
        SelectionReader reader(m_display);
        const PasteboardSnapshot snapshot =
            reader.read(Pasteboard::Content::Text, 1, 5000,
                        primary ? Pasteboard::Selection::primary : Pasteboard::Selection::clipboard);
        stop(owner);
        QVERIFY(snapshot.answered);
        QVERIFY(snapshot.text.has_value());
        QCOMPARE(snapshot.text->size(), QString::fromUtf8(text).size());
        QCOMPARE(*snapshot.text, QString::fromUtf8(text));
        QVERIFY(!snapshot.secret);
    }

    // An owner that goes on sending is given the time it takes; a text larger than anyone takes
    // is read to its end (so the owner is free again) and told by its size alone.
    void readsLargeTextsPieceByPiece_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the most that is kept") << Pasteboard::largestTextRead << true;
        QTest::newRow("50 MB") << qint64(50'000'000) << false;
    }
    void readsLargeTextsPieceByPiece() {
        QFETCH(qint64, size);
        QFETCH(bool, kept);
        QTemporaryFile file;
        QVERIFY(file.open());
        QVERIFY(file.write(QByteArray(size, 'x')) == size);
        file.close();
        QProcess owner;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        owner.setProcessEnvironment(environment);
        owner.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-i"), file.fileName()});
        QVERIFY(owner.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(waitForOwner(), 10000);
        SelectionReader reader(m_display);
        // Far less time than the whole transfer takes, yet room for the owner's first answer on a
        // machine busy with other tests.
        PasteboardSnapshot snapshot = reader.read(Pasteboard::Content::Text, 1, 300);
        QVERIFY(snapshot.answered);
        QCOMPARE(snapshot.textSize, size);
        QCOMPARE(snapshot.text.has_value(), kept);
        if (kept)
            QCOMPARE(snapshot.text->size(), size);
        // The owner is free for the next reader.
        snapshot = reader.read(Pasteboard::Content::Text, 2, 5000);
        stop(owner);
        QVERIFY(snapshot.answered);
        QCOMPARE(snapshot.textSize, size);
    }

    // A picture is read whole up to the size of a picture file that is read, whatever the cap on
    // text; a larger one is read to its end (so the owner is free again) and told by its size.
    void readsPicture_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("oversized");
        QTest::newRow("a picture") << pictureAsPng() << QSize(5, 7) << false;
        // Its bytes come back, for its reader to say why it could not be read.
        QTest::newRow("a damaged picture") << pictureAsPng().left(40) << QSize() << false;
        const QByteArray photo = largePictureAsPng(QSize(2600, 2600));
        QVERIFY(photo.size() > Pasteboard::largestTextRead);
        QTest::newRow("20 MB, piece by piece") << photo << QSize(2600, 2600) << false;
        QByteArray tooLarge = photo;
        tooLarge.resize(Pasteboard::largestPictureRead + 1);
        QTest::newRow("past the largest picture read") << tooLarge << QSize() << true;
    }

    void readsPicture() {
        QFETCH(QByteArray, png);
        QFETCH(QSize, size);
        QFETCH(bool, oversized);
        QProcess owner;
        QVERIFY(startOwner(owner, png, QStringLiteral("image/png")));
        SelectionReader reader(m_display);
        const PasteboardSnapshot snapshot =
            reader.read(Pasteboard::Content::Text | Pasteboard::Content::Image, 1, 5000);
        QVERIFY(snapshot.answered);
        QVERIFY(snapshot.formats.contains(QStringLiteral("image/png")));
        QVERIFY(!snapshot.text.has_value());
        QCOMPARE(snapshot.image.isNull() ? QSize() : snapshot.image.size(), size);
        QCOMPARE(snapshot.undecodedImage, size.isValid() || oversized ? QByteArray() : png);
        QCOMPARE(snapshot.oversizedImage, oversized ? png.size() : qint64(-1));
        // The owner is free for the next reader.
        QVERIFY(reader.read(Pasteboard::Content::Text, 2, 5000).answered);
        stop(owner);
    }

    // The primary selection is a selection of text: a picture selected there is not read.
    void primaryGivesTextOnly() {
        const QByteArray png = pictureAsPng();
        QProcess owner;
        QVERIFY(startOwner(owner, png, QStringLiteral("image/png"), "PRIMARY"));
        SelectionReader reader(m_display);
        const PasteboardSnapshot snapshot = reader.read(
            Pasteboard::Content::Text | Pasteboard::Content::Image, 1, 5000, Pasteboard::Selection::primary);
        stop(owner);
        QVERIFY(snapshot.answered);
        QVERIFY(snapshot.formats.contains(QStringLiteral("image/png")));
        QVERIFY(snapshot.image.isNull());
    }

    void secretMarkIsSeen() {
        QProcess owner;
        QVERIFY(startOwner(owner, "secret", Pasteboard::secretHintFormat()));
        SelectionReader reader(m_display);
        const PasteboardSnapshot snapshot = reader.read(Pasteboard::Content::Text, 1, 5000);
        stop(owner);
        QVERIFY(snapshot.answered);
        QVERIFY(snapshot.secret);
        QVERIFY(!snapshot.text.has_value());
    }

    // An owner that takes the selection and then never answers a request, or answers the list of
    // what it offers and then announces a 50 MB text (an INCR transfer) and never sends a byte of
    // it: the reader gives up in time, the copy skipped.
    void hungOwnerIsGivenUpOnInTime_data() {
        QTest::addColumn<bool>("announces");
        QTest::newRow("never answers") << false;
        QTest::newRow("announces a 50 MB text, sends none of it") << true;
    }
    void hungOwnerIsGivenUpOnInTime() {
        QFETCH(bool, announces);
        xcb_connection_t* hung = xcb_connect(m_display.constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(hung)).data;
        const xcb_window_t window = xcb_generate_id(hung);
        xcb_create_window(hung, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const auto atom = [hung](const char* name) {
            auto* reply = xcb_intern_atom_reply(
                hung, xcb_intern_atom(hung, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return value;
        };
        const xcb_atom_t clipboard = atom("CLIPBOARD");
        const xcb_atom_t targets = atom("TARGETS");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_atom_t incr = atom("INCR");
        xcb_set_selection_owner(hung, window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(hung);
        QVERIFY(waitForOwner());

        std::atomic_bool stopping{false};
        std::thread owner([&] {
            while (announces && !stopping) {
                xcb_generic_event_t* event = xcb_poll_for_event(hung);
                if (!event) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                    const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                    if (request->target == targets) {
                        const xcb_atom_t offered[] = {targets, utf8};
                        xcb_change_property(hung, XCB_PROP_MODE_REPLACE, request->requestor,
                                            request->property, XCB_ATOM_ATOM, 32, 2, offered);
                    } else {
                        const uint32_t size = 50'000'000;
                        xcb_change_property(hung, XCB_PROP_MODE_REPLACE, request->requestor,
                                            request->property, incr, 32, 1, &size);
                    }
                    xcb_selection_notify_event_t notify{};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    notify.property = request->property;
                    xcb_send_event(hung, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify));
                    xcb_flush(hung);
                }
                std::free(event);
            }
        });

        SelectionReader reader(m_display);
        QElapsedTimer elapsed;
        elapsed.start();
        const PasteboardSnapshot snapshot = reader.read(Pasteboard::Content::Text, 9, 300);
        const qint64 took = elapsed.elapsed();
        stopping = true;
        owner.join();
        xcb_disconnect(hung);
        QVERIFY(!snapshot.answered);
        QVERIFY(!snapshot.text.has_value());
        if (announces)
            QCOMPARE(snapshot.textSize, qint64(50'000'000));
        QVERIFY2(took >= 250 && took < 1500, qPrintable(QString::number(took)));
    }
};

QTEST_GUILESS_MAIN(tst_SelectionReader)
#include "tst_SelectionReader.moc"
