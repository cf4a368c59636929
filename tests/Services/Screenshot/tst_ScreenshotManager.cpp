#include "PictureFixtures.h"
#include "TestEnvironment.h"

#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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

// A link to itself: the folder's name is there but nobody can open it (permissions would not stop
// root).
bool makeUnlistable(const QString& folder) {
    QDir(folder).removeRecursively();
    return ::symlink(QFile::encodeName(QFileInfo(folder).fileName()).constData(),
                     QFile::encodeName(folder).constData()) == 0;
}

} // namespace

class tst_ScreenshotManager : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakePasteboard> board;
    std::unique_ptr<PasteboardWatch> watch;
    std::unique_ptr<ScreenshotManager> manager;
    int opened = 0;
    int closed = 0;

    QString desktop() const { return env->path(QStringLiteral("Desktop")); }
    QString pictures() const { return env->path(QStringLiteral("Pictures")); }
    QString screenshotsFolder() const { return env->path(QStringLiteral("Pictures/Screenshots")); }

    // Watching the folders the app watches, in its order, as this home's XDG folders name them;
    // the Desktop exists, the others only where a test makes them.
    void makeManager() {
        manager = std::make_unique<ScreenshotManager>(ScreenshotManager::Dependencies{
            env->defaults(), env->clock(), *watch, env->folderPicker(), ScreenshotFolders::standardFolders(),
            [this] { ++opened; }, [this] { ++closed; }});
    }

    // A desktop in another language: its Pictures folder has another name.
    void setPicturesFolder(const QString& name) {
        QVERIFY(writeFile(env->path(QStringLiteral(".config/user-dirs.dirs")),
                          QStringLiteral("XDG_PICTURES_DIR=\"$HOME/%1\"\n").arg(name).toUtf8()));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), env->path(name));
    }

    // Switched on before launch: capture runs from the manager's creation, no page shown.
    void startEnabled() {
        env->defaults().setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
        makeManager();
        QVERIFY(manager->hasPermission());
        QTRY_COMPARE(manager->pendingWork(), 0); // the first listing, which only notes what is there
    }

    // One poll period of both timers, then every listing and decode that it started.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            env->clock().advance(ScreenshotManager::folderBeatMs);
            QTRY_COMPARE(manager->pendingWork(), 0);
        }
    }

    // Makes a change in the folders and, while capture runs, waits until the system has told the
    // manager of it: nothing polls the folders, so only that makes the next beat look.
    void changeFolders(const std::function<void()>& change) {
        const int before = manager ? manager->folderChangesNoticed() : 0;
        change();
        if (manager && manager->isEnabled() && manager->hasPermission())
            QTRY_VERIFY(manager->folderChangesNoticed() > before);
    }

    void place(const QString& path, const QByteArray& bytes) {
        changeFolders([&] { QVERIFY(writeFile(path, bytes)); });
    }

    void writeDesktopFile(const QString& name, const QByteArray& bytes) {
        place(desktop() + QLatin1Char('/') + name, bytes);
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnvironment>();
        // File times are real; the clock starts at the real now so the 5 s rule can be checked.
        env->clock().setNow(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()));
        board = std::make_unique<FakePasteboard>();
        watch = std::make_unique<PasteboardWatch>(*board, env->clock());
        opened = closed = 0;
    }
    void cleanup() {
        manager.reset();
        watch.reset();
        board.reset();
        env.reset();
    }

    // With the setting on, capture runs from launch: no page needs to be shown first. What was
    // on the pasteboard at the start is not taken.
    void captureRunsFromCreation() {
        copyPng(*board, png(300, 200));
        startEnabled();
        QVERIFY(manager->isEnabled());
        QVERIFY(!manager->isActivated());
        tick(2);
        QCOMPARE(manager->screenshots().size(), 0);
        copyPng(*board, png(320, 200));
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
        manager->activate(); // the first page shown changes nothing
        QVERIFY(manager->hasPermission());
        QCOMPARE(opened, 0);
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
        QTest::newRow("GNOME") << "Screenshot from 2024-05-01 12-34-56.png" << true;
        QTest::newRow("KDE") << "Screenshot_20240501_123456.png" << true;
        QTest::newRow("xScreenshot.png") << "xScreenshot.png" << false;
        QTest::newRow(".screenshot.png") << ".screenshot.png" << false;
        QTest::newRow("screenshot.gif") << "screenshot.gif" << false;
        QTest::newRow("holiday.png") << "holiday.png" << false;
        // The names the screenshot tools give in other languages, as their catalogues spell them.
        QTest::newRow("GNOME, German") << "Bildschirmfoto vom 2026-12-15 10-00-00.png" << true;
        QTest::newRow("GNOME, German, second of a second")
            << "Bildschirmfoto vom 2026-12-15 10-00-00 - 2.png" << true;
        QTest::newRow("GNOME, French") << "Capture d’écran du 2026-12-15 10-00-00.png" << true;
        QTest::newRow("GNOME, Russian, upper case") << "СНИМОК ЭКРАНА ОТ 2026-12-15 10-00-00.PNG" << true;
        QTest::newRow("GNOME, Chinese, date first") << "2026-12-15 10-00-00屏幕截图.png" << true;
        QTest::newRow("MATE, Dutch") << "Schermafdruk op 2026-12-15 10:00:00.png" << true;
        QTest::newRow("Xfce, Spanish") << "Captura de pantalla_2026-12-15_10-00-00.jpg" << true;
        QTest::newRow("German, hidden") << ".Bildschirmfoto vom 2026-12-15 10-00-00.png" << false;
        QTest::newRow("German, not a picture") << "Bildschirmfoto vom 2026-12-15 10-00-00.txt" << false;
        QTest::newRow("German holiday") << "Urlaub 2026.png" << false;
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
        changeFolders([&] {
            QVERIFY(writeFile(path, png(320, 200)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        });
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
        // Written on in place, which the folder does not tell: the file is tried again as it is new.
        QVERIFY(writeFile(desktop() + QStringLiteral("/Screenshot half.png"), whole));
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
        // Finished much later, with an old creation time kept back: still never taken. (A change
        // of its times alone is not even told of the folder.)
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
        changeFolders([&] { QCOMPARE(::mkfifo(fifo.constData(), 0600), 0); });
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
        changeFolders([this] { QVERIFY(QFile::remove(desktop() + QStringLiteral("/Screenshot.png"))); });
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

    // Screenshots are looked for where Linux tools save them, in each folder that exists, and in
    // one that appears later (GNOME makes ~/Pictures/Screenshots with the first screenshot), under
    // the names a desktop in another language gives them; a missing folder keeps nothing from
    // running and opens no dialog. In the screenshot folder itself every new picture counts. The
    // system tells of each change: at rest nothing looks at the folders again, and a new screenshot
    // is seen on the next beat.
    void screenshotFolders_data() {
        QTest::addColumn<QString>("pictures"); // the Pictures folder's name
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("existsAtStart");
        QTest::addColumn<bool>("desktopExists");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("captured");
        const QString gnome = QStringLiteral("Screenshot from 2024-05-01 12-34-56.png");
        const QString german = QStringLiteral("Bildschirmfoto vom 2026-12-15 10-00-00.png");
        QTest::newRow("Pictures/Screenshots") << "Pictures"
                                              << "Pictures/Screenshots" << true << true << gnome << true;
        QTest::newRow("Pictures/Screenshots, made by the first screenshot")
            << "Pictures"
            << "Pictures/Screenshots" << false << true << gnome << true;
        QTest::newRow("Pictures/Screenshots, no Desktop")
            << "Pictures"
            << "Pictures/Screenshots" << true << false << gnome << true;
        QTest::newRow("Pictures") << "Pictures"
                                  << "Pictures" << true << true << gnome << true;
        QTest::newRow("Pictures, made later, no Desktop") << "Pictures"
                                                          << "Pictures" << false << false << gnome << true;
        QTest::newRow("Desktop") << "Pictures"
                                 << "Desktop" << true << true << gnome << true;
        QTest::newRow("Desktop, made later") << "Pictures"
                                             << "Desktop" << false << true << gnome << true;
        QTest::newRow("any picture in Pictures/Screenshots")
            << "Pictures"
            << "Pictures/Screenshots" << true << true << "holiday.JPG" << true;
        QTest::newRow("not any picture in Pictures") << "Pictures"
                                                     << "Pictures" << true << true << "holiday.jpg" << false;
        QTest::newRow("no hidden file in Pictures/Screenshots")
            << "Pictures"
            << "Pictures/Screenshots" << true << true << ".holiday.png" << false;
        QTest::newRow("German: Bilder/Bildschirmfotos, made by the first screenshot")
            << "Bilder"
            << "Bilder/Bildschirmfotos" << false << true << german << true;
        QTest::newRow("German: Bilder") << "Bilder"
                                        << "Bilder" << true << true << german << true;
        QTest::newRow("German: Desktop") << "Bilder"
                                         << "Desktop" << true << true << german << true;
        QTest::newRow("French: Images/Captures d’écran")
            << "Images"
            << "Images/Captures d’écran" << true << true << "Capture d’écran du 2026-12-15 10-00-00.png"
            << true;
        QTest::newRow("Chinese: 图片/截图")
            << "图片"
            << "图片/截图" << false << true << "截图 2026-12-15 10-00-00.png" << true;
    }
    void screenshotFolders() {
        QFETCH(QString, pictures);
        QFETCH(QString, folder);
        QFETCH(bool, existsAtStart);
        QFETCH(bool, desktopExists);
        QFETCH(QString, name);
        QFETCH(bool, captured);
        if (pictures != u"Pictures")
            setPicturesFolder(pictures);
        const QString path = env->path(folder);
        if (!desktopExists || (folder == u"Desktop" && !existsAtStart))
            QVERIFY(QDir(desktop()).removeRecursively());
        if (existsAtStart) {
            QVERIFY(QDir().mkpath(path));
            // Taken just before the start: never captured.
            QVERIFY(writeFile(path + QStringLiteral("/Screenshot before.png"), png(320, 200)));
            QVERIFY(writeFile(path + QStringLiteral("/before.png"), png(320, 200)));
        }
        startEnabled();
        QCOMPARE(opened, 0);
        tick(3);
        QCOMPARE(manager->screenshots().size(), 0);
        QCOMPARE(manager->folderLooks(), 1); // the first, which only notes what is there
        place(path + QLatin1Char('/') + name, png(640, 360));
        tick();
        QCOMPARE(manager->screenshots().size(), captured ? 1 : 0);
        if (captured)
            QCOMPARE(manager->screenshots().first().pixelSize, QSize(640, 360));
        tick(2);
        QCOMPARE(manager->screenshots().size(), captured ? 1 : 0);
    }

    // The same folder under two names (the Desktop is the Pictures folder) gives each file once.
    void aFolderWatchedTwiceGivesEachFileOnce() {
        QVERIFY(QDir(desktop()).removeRecursively());
        QVERIFY(QDir().mkpath(pictures()));
        QVERIFY(QFile::link(pictures(), desktop()));
        startEnabled();
        place(pictures() + QStringLiteral("/Screenshot_20240501_123456.png"), png(320, 200));
        tick(2);
        QCOMPARE(manager->screenshots().size(), 1);
    }

    // With no folder at all, the pasteboard is still captured.
    void noFolderAtAll() {
        QVERIFY(QDir(desktop()).removeRecursively());
        makeManager();
        manager->enable();
        QVERIFY(manager->isEnabled());
        QVERIFY(manager->hasPermission());
        QCOMPARE(opened, 0);
        QTRY_COMPARE(manager->pendingWork(), 0);
        copyPng(*board, png(300, 300));
        tick();
        QCOMPARE(manager->screenshots().size(), 1);
    }

    // A folder that exists but cannot be listed: the dialog asks for it, naming it; refusing
    // switches the feature off.
    void unlistableFolderRefused_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("Desktop") << "Desktop"
                                 << "Desktop";
        QTest::newRow("Pictures/Screenshots") << "Pictures/Screenshots"
                                              << "Screenshots";
    }
    void unlistableFolderRefused() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(pictures()));
        QVERIFY(makeUnlistable(env->path(folder)));
        makeManager();
        manager->activate();
        manager->enable();
        QVERIFY(manager->isAccessDialogOpen());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(opened, 1);
        QCOMPARE(env->folderPicker().requests.size(), 1);
        const FolderPicker::Request request = env->folderPicker().requests.first();
        QCOMPARE(request.title, QStringLiteral("Grant %1 Access").arg(name));
        QCOMPARE(request.prompt, QStringLiteral("Grant Access"));
        QCOMPARE(request.message,
                 QStringLiteral("Brimwell needs access to your %1 folder to track screenshots."
                                "\n\nPlease select your %1 folder to grant access.")
                     .arg(name));
        QCOMPARE(request.startDirectory, env->path(folder));
        QVERIFY(!request.canCreateFolders);
        env->folderPicker().answers.append(std::nullopt);
        QTRY_COMPARE(closed, 1);
        QVERIFY(!manager->isEnabled());
        QVERIFY(!env->defaults().boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true));
    }

    // Switched on before launch with a folder that cannot be listed: no dialog out of nowhere at
    // launch; nothing runs until the first page is shown, which asks.
    void unlistableFolderAtLaunchWaitsForAPage() {
        QVERIFY(makeUnlistable(desktop()));
        env->defaults().setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
        makeManager();
        QVERIFY(manager->isEnabled());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(opened, 0);
        QCOMPARE(env->clock().activeTimerCount(), 0);
        env->folderPicker().answers.append(env->home());
        manager->activate();
        QCOMPARE(opened, 1);
        // Put right while the dialog is up.
        QVERIFY(QFile::remove(desktop()));
        QVERIFY(QDir().mkpath(desktop()));
        QTRY_COMPARE(closed, 1);
        QVERIFY(manager->hasPermission());
    }

    // After the dialog the folders themselves are looked at again; picking some other folder while
    // one still cannot be listed switches the feature off instead of claiming access.
    void folderStillUnlistableAfterDialog_data() {
        QTest::addColumn<bool>("mended");
        QTest::newRow("still unlistable") << false;
        QTest::newRow("mended meanwhile") << true;
    }
    void folderStillUnlistableAfterDialog() {
        QFETCH(bool, mended);
        QVERIFY(makeUnlistable(desktop()));
        env->folderPicker().answers.append(env->home());
        makeManager();
        manager->enable();
        if (mended) {
            QVERIFY(QFile::remove(desktop()));
            QVERIFY(QDir().mkpath(desktop()));
        }
        QTRY_COMPARE(closed, 1);
        QCOMPARE(manager->isEnabled(), mended);
        QCOMPARE(manager->hasPermission(), mended);
        QCOMPARE(env->defaults().boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled)), mended);
    }

    void disabledWhileTheDialogIsUp() {
        QVERIFY(makeUnlistable(desktop()));
        env->folderPicker().answers.append(desktop());
        makeManager();
        manager->enable();
        manager->disable();
        QVERIFY(QFile::remove(desktop()));
        QVERIFY(QDir().mkpath(desktop()));
        QTRY_COMPARE(closed, 1);
        QVERIFY(!manager->isEnabled());
        QVERIFY(!manager->hasPermission());
        QCOMPARE(env->clock().activeTimerCount(), 0);
    }
};

QTEST_MAIN(tst_ScreenshotManager)
#include "tst_ScreenshotManager.moc"
