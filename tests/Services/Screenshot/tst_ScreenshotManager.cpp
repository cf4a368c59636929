#include "PictureFixtures.h"
#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray png(int width, int height, QColor color = Qt::darkCyan) {
    return encodedPicture(width, height, color);
}

QByteArray jpeg(int width, int height) {
    return encodedPicture(width, height, Qt::darkRed, "JPEG");
}

QColor colourOf(const QByteArray& png) {
    return QImage::fromData(png).pixelColor(0, 0);
}

} // namespace

class tst_ScreenshotManager : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakePasteboard> board;
    std::unique_ptr<ScreenshotManager> manager;
    int opened = 0;
    int closed = 0;

    QString desktop() const { return env->path(QStringLiteral("Desktop")); }

    void makeManager() {
        manager = std::make_unique<ScreenshotManager>(
            ScreenshotManager::Dependencies{env->defaults(), env->clock(), *board, env->folderPicker(),
                                            desktop(), [this] { ++opened; }, [this] { ++closed; }});
    }

    void startEnabled() {
        env->defaults().setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
        makeManager();
        manager->activate();
        QVERIFY(manager->hasPermission());
    }

    // One poll period of both timers, then every decode that it started.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            env->clock().advance(ScreenshotManager::desktopPollMs);
            QTRY_COMPARE(manager->pendingWork(), 0);
        }
    }

    void writeDesktopFile(const QString& name, const QByteArray& bytes) {
        QVERIFY(writeFile(desktop() + QLatin1Char('/') + name, bytes));
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnvironment>();
        // File times are real; the clock starts at the real now so the 5 s rule can be checked.
        env->clock().setNow(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()));
        board = std::make_unique<FakePasteboard>();
        opened = closed = 0;
    }
    void cleanup() {
        manager.reset();
        board.reset();
        env.reset();
    }

    void nothingRunsUntilActivated() {
        env->defaults().setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
        makeManager();
        QVERIFY(manager->isEnabled());
        QVERIFY(!manager->hasPermission());
        copyPng(*board, png(300, 200));
        tick(2);
        QCOMPARE(board->readCount(), 0);
        manager->activate();
        QVERIFY(manager->hasPermission());
        tick();
        QCOMPARE(manager->screenshots().size(), 0); // what was there at the start is not taken
    }

    void offByDefault() {
        makeManager();
        manager->activate();
        QVERIFY(!manager->isEnabled());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(env->clock().activeTimerCount(), 0);
    }

    void pasteboardPictureSize_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("captured");
        QTest::newRow("100 x 101") << 100 << 101 << false;
        QTest::newRow("101 x 100") << 101 << 100 << false;
        QTest::newRow("100 x 100") << 100 << 100 << false;
        QTest::newRow("101 x 101") << 101 << 101 << true;
        QTest::newRow("1920 x 1080") << 1920 << 1080 << true;
    }
    void pasteboardPictureSize() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, captured);
        startEnabled();
        copyPng(*board, png(width, height));
        tick();
        QCOMPARE(manager->screenshots().size(), captured ? 1 : 0);
        if (captured) {
            const ScreenshotItem& item = manager->screenshots().first();
            QCOMPARE(item.pixelSize, QSize(width, height));
            QCOMPARE(QImage::fromData(item.png).size(), QSize(width, height));
            QVERIFY(item.thumbnail.width() <= ScreenshotItem::thumbnailBounds.width());
            QVERIFY(item.thumbnail.height() <= ScreenshotItem::thumbnailBounds.height());
        }
    }

    void pasteboardTextIsIgnored() {
        startEnabled();
        board->copyNothing();
        tick();
        board->copyText(QStringLiteral("not a picture"));
        tick();
        QCOMPARE(manager->screenshots().size(), 0);
    }

    void slowPasteboardOwnerIsSkipped() {
        startEnabled();
        board->answering = false;
        copyPng(*board, png(300, 300));
        tick();
        QCOMPARE(manager->screenshots().size(), 0);
    }

    void newestCaptureFirst() {
        startEnabled();
        copyPng(*board, png(200, 200, Qt::red));
        tick();
        copyPng(*board, png(200, 200, Qt::blue));
        tick();
        QCOMPARE(manager->screenshots().size(), 2);
        QCOMPARE(colourOf(manager->screenshots().at(0).png), QColor(Qt::blue));
        QVERIFY(manager->screenshots().at(0).timestamp > manager->screenshots().at(1).timestamp);
    }

    // The copy back is known by the exact change it made, however late the next poll comes.
    void copyBackIsNotCapturedAgain() {
        startEnabled();
        copyPng(*board, png(400, 300));
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
        const QUuid id = manager->screenshots().first().id;
        manager->copyToClipboard(id);
        QCOMPARE(board->writeCount(), 1);
        QCOMPARE(board->mimeData()->data(QStringLiteral("image/png")), manager->screenshots().first().png);
        env->clock().advance(5000); // a menu held the polls up: far beyond half a second
        QTRY_COMPARE(manager->pendingWork(), 0);
        QCOMPARE(manager->screenshots().size(), 1);
        // The next copy of another program is captured again.
        copyPng(*board, png(400, 300));
        tick();
        QCOMPARE(manager->screenshots().size(), 2);
    }

    void desktopNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("captured");
        QTest::newRow("Screen Shot 2024.PNG") << "Screen Shot 2024.PNG" << true;
        QTest::newRow("screenshot.png") << "screenshot.png" << true;
        QTest::newRow("SCREENshot 1.jpeg") << "SCREENshot 1.jpeg" << true;
        QTest::newRow("Screenshot from today.jpg") << "Screenshot from today.jpg" << true;
        QTest::newRow("xScreenshot.png") << "xScreenshot.png" << false;
        QTest::newRow(".screenshot.png") << ".screenshot.png" << false;
        QTest::newRow("screenshot.gif") << "screenshot.gif" << false;
        QTest::newRow("holiday.png") << "holiday.png" << false;
    }
    void desktopNames() {
        QFETCH(QString, name);
        QFETCH(bool, captured);
        startEnabled();
        writeDesktopFile(name, name.endsWith(QLatin1String("g"), Qt::CaseInsensitive) &&
                                       name.contains(QLatin1String(".jp"), Qt::CaseInsensitive)
                                   ? jpeg(320, 200)
                                   : png(320, 200));
        tick();
        QCOMPARE(manager->screenshots().size(), captured ? 1 : 0);
        if (captured) {
            QCOMPARE(manager->screenshots().first().pixelSize, QSize(320, 200));
            QVERIFY(manager->screenshots().first().png.startsWith("\x89PNG"));
        }
    }

    void filesPresentAtStartAreNotCaptured() {
        writeDesktopFile(QStringLiteral("Screenshot 1.png"), png(320, 200));
        startEnabled();
        tick(3);
        QCOMPARE(manager->screenshots().size(), 0);
        // A second file after the start is.
        writeDesktopFile(QStringLiteral("Screenshot 2.png"), png(320, 200));
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
    }

    void oldModificationTimeIsNotCaptured() {
        startEnabled();
        const QString path = desktop() + QStringLiteral("/Screenshot old.png");
        QVERIFY(writeFile(path, png(320, 200)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        tick(3);
        QCOMPARE(manager->screenshots().size(), 0);
    }

    // A file still being written when the poll first sees it is read again on the next polls
    // while its 5 s window lasts.
    void fileLoadableOnlyOnSecondPoll() {
        startEnabled();
        const QByteArray whole = png(640, 400, Qt::magenta);
        writeDesktopFile(QStringLiteral("Screenshot half.png"), whole.left(whole.size() / 2));
        tick();
        QCOMPARE(manager->screenshots().size(), 0);
        writeDesktopFile(QStringLiteral("Screenshot half.png"), whole);
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
        QCOMPARE(manager->screenshots().first().png, whole);
        tick(2);
        QCOMPARE(manager->screenshots().size(), 1);
    }

    void unfinishedFileIsDroppedWhenItsWindowEnds() {
        startEnabled();
        const QByteArray whole = png(640, 400);
        writeDesktopFile(QStringLiteral("Screenshot stuck.png"), whole.left(100));
        QFile file(desktop() + QStringLiteral("/Screenshot stuck.png"));
        tick(6);
        QCOMPARE(manager->screenshots().size(), 0);
        // Finished much later, with an old creation time kept back: still never taken. Where the
        // file system keeps no creation time the later modification makes it new, and it is.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
        tick(2);
        QCOMPARE(manager->screenshots().size(), 0);
    }

    // A FIFO named like a screenshot is never opened for reading, so it cannot block anything.
    void fifoIsNotRead() {
        startEnabled();
        const QByteArray fifo = QFile::encodeName(desktop() + QStringLiteral("/screenshot.png"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        tick(2);
        QCOMPARE(manager->screenshots().size(), 0);
        writeDesktopFile(QStringLiteral("Screenshot real.png"), png(320, 200));
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
    }

    void fileThatComesBackIsNewAgain() {
        startEnabled();
        writeDesktopFile(QStringLiteral("Screenshot.png"), png(320, 200));
        tick();
        QVERIFY(QFile::remove(desktop() + QStringLiteral("/Screenshot.png")));
        tick();
        writeDesktopFile(QStringLiteral("Screenshot.png"), png(320, 200, Qt::yellow));
        tick();
        QCOMPARE(manager->screenshots().size(), 2);
    }

    void enableStoresMaximum_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("after");
        QTest::newRow("absent") << QVariant() << 20;
        QTest::newRow("0") << QVariant(0) << 20;
        QTest::newRow("negative") << QVariant(-2) << 20;
        QTest::newRow("10 kept") << QVariant(10) << 10;
    }
    void enableStoresMaximum() {
        QFETCH(QVariant, stored);
        QFETCH(int, after);
        if (stored.isValid())
            env->defaults().setValue(QLatin1String(SettingsKey::screenshotMaxCount), stored);
        makeManager();
        QSignalSpy enabled(manager.get(), &ScreenshotManager::enabledChanged);
        manager->enable();
        QCOMPARE(enabled.count(), 1);
        QVERIFY(manager->isEnabled());
        QVERIFY(manager->hasPermission());
        QCOMPARE(env->defaults().intValue(QLatin1String(SettingsKey::screenshotMaxCount)), after);
        QVERIFY(env->reopenDefaults()->boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled)));
        QCOMPARE(manager->maxCount(), after);
    }

    void disableKeepsTheListAndEnableStartsAfresh() {
        startEnabled();
        copyPng(*board, png(300, 300));
        tick();
        manager->disable();
        QVERIFY(!manager->hasPermission());
        QVERIFY(!env->defaults().boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true));
        QCOMPARE(manager->screenshots().size(), 1);
        copyPng(*board, png(300, 300, Qt::green));
        writeDesktopFile(QStringLiteral("Screenshot off.png"), png(320, 200));
        tick(2);
        QCOMPARE(manager->screenshots().size(), 1);
        manager->enable();
        tick(2);
        // Fresh baselines: what arrived while off is not taken.
        QCOMPARE(manager->screenshots().size(), 1);
        copyPng(*board, png(300, 300, Qt::gray));
        tick();
        QCOMPARE(manager->screenshots().size(), 2);
    }

    void lowerMaximumTrimsAtOnce() {
        startEnabled();
        for (int i = 0; i < 5; ++i) {
            copyPng(*board, png(200, 200, QColor(i * 40, 0, 0)));
            tick();
        }
        manager->togglePin(manager->screenshots().last().id);
        QCOMPARE(manager->screenshots().size(), 5);
        QSignalSpy changed(manager.get(), &ScreenshotManager::screenshotsChanged);
        manager->setMaxCount(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager->screenshots().size(), 2);
        QVERIFY(manager->screenshots().at(0).isPinned);
        QCOMPARE(colourOf(manager->screenshots().at(1).png), QColor(160, 0, 0));
        manager->setMaxCount(30);
        QCOMPARE(manager->screenshots().size(), 2);
    }

    void pinAndDelete() {
        startEnabled();
        for (int i = 0; i < 3; ++i) {
            copyPng(*board, png(200, 200, QColor(0, i * 60, 0)));
            tick();
        }
        const QUuid oldest = manager->screenshots().last().id;
        manager->togglePin(oldest);
        QCOMPARE(manager->screenshots().first().id, oldest);
        QVERIFY(manager->screenshots().first().isPinned);
        manager->togglePin(oldest);
        QCOMPARE(manager->screenshots().last().id, oldest);
        manager->deleteScreenshot(oldest);
        QCOMPARE(manager->screenshots().size(), 2);
        QVERIFY(!manager->item(oldest));
        manager->deleteScreenshot(QUuid::createUuid()); // nothing matches: nothing happens
        QCOMPARE(manager->screenshots().size(), 2);
    }

    void temporaryFileHoldsThePicture() {
        startEnabled();
        copyPng(*board, png(222, 111));
        tick();
        const QUuid id = manager->screenshots().first().id;
        const QString path = manager->temporaryFile(id);
        QVERIFY(path.endsWith(QLatin1String(".png")));
        QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("Screenshot ")));
        QCOMPARE(readFile(path), manager->screenshots().first().png);
        QCOMPARE(QImage(path).size(), QSize(222, 111));
        QCOMPARE(manager->temporaryFile(id), path);
        QVERIFY(manager->temporaryFile(QUuid::createUuid()).isEmpty());
    }

    void desktopAccessRefused() {
        QVERIFY(QDir(desktop()).removeRecursively());
        makeManager();
        manager->activate();
        manager->enable();
        QVERIFY(manager->isAccessDialogOpen());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(opened, 1);
        QCOMPARE(env->folderPicker().requests.size(), 1);
        const FolderPicker::Request request = env->folderPicker().requests.first();
        QCOMPARE(request.title, QStringLiteral("Grant Desktop Access"));
        QCOMPARE(request.prompt, QStringLiteral("Grant Access"));
        QCOMPARE(request.message,
                 QStringLiteral("Brimwell needs access to your Desktop folder to track screenshots."
                                "\n\nPlease select your Desktop folder to grant access."));
        QCOMPARE(request.startDirectory, desktop());
        QVERIFY(!request.canCreateFolders);
        env->folderPicker().answers.append(std::nullopt);
        QTRY_COMPARE(closed, 1);
        QVERIFY(!manager->isEnabled());
        QVERIFY(!env->defaults().boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true));
    }

    // After the dialog the Desktop itself is listed again; picking some other folder while it
    // still cannot be listed switches the feature off instead of claiming access.
    void desktopStillUnlistableAfterDialog_data() {
        QTest::addColumn<bool>("desktopAppears");
        QTest::newRow("still missing") << false;
        QTest::newRow("made meanwhile") << true;
    }
    void desktopStillUnlistableAfterDialog() {
        QFETCH(bool, desktopAppears);
        QVERIFY(QDir(desktop()).removeRecursively());
        env->folderPicker().answers.append(env->home());
        makeManager();
        manager->enable();
        if (desktopAppears)
            QVERIFY(QDir().mkpath(desktop()));
        QTRY_COMPARE(closed, 1);
        QCOMPARE(manager->isEnabled(), desktopAppears);
        QCOMPARE(manager->hasPermission(), desktopAppears);
        QCOMPARE(env->defaults().boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled)),
                 desktopAppears);
    }

    void disabledWhileTheDialogIsUp() {
        QVERIFY(QDir(desktop()).removeRecursively());
        env->folderPicker().answers.append(desktop());
        makeManager();
        manager->enable();
        manager->disable();
        QVERIFY(QDir().mkpath(desktop()));
        QTRY_COMPARE(closed, 1);
        QVERIFY(!manager->isEnabled());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(env->clock().activeTimerCount(), 0);
    }
};

QTEST_MAIN(tst_ScreenshotManager)
#include "tst_ScreenshotManager.moc"
