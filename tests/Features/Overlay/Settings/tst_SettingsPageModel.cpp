/*
 * Tests the settings page model against a test environment that supplies the defaults, clock,
 * colour scheme, folder picker and file manager, plus a real note store and, in some tests,
 * clipboard, screenshot and sign-in services. Before each test, init() builds a fresh environment,
 * store and page; cleanup() destroys them in reverse order. Tests call the page's setters and
 * actions. They then check the stored defaults, the notes file on disk, emitted signals, posted
 * notifications and the timed status message. Time is moved on by advancing the fake clock, never
 * by waiting. Data-driven tests pair a _data table with a slot that fetches its columns.
 */
#include "FakePasteboard.h"
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesFile.h"
#include "Features/Notes/NotesFormat.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Auth/AuthService.h"
#include "Services/Auth/SupabaseManager.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Services/Screenshot/ScreenshotManager.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The name expected in the list that takePosted() returns. The restore and empty-bin tests compare
// that list with this name repeated once per store write.
const QString kNotesUpdated = QStringLiteral("notesUpdated");
}

// A Qt Test fixture. QTEST_MAIN runs every private slot as a test, calling init() before each one
// and cleanup() after it.
class SettingsPageModelTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt for every test. The store is built from its seams, and the pages are built from its
    // defaults, clock and scheme.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    // The page most tests use. It is built without a home folder, clipboard, screenshots or
    // sign-in state. Tests that need those build their own page on the stack.
    std::unique_ptr<SettingsPageModel> m_page;

    // Wraps the environment and the shared store in the dependencies the page needs. The home
    // folder only matters to the folder text. The fixture's page gets an empty one, and the
    // folder-text test passes the environment's home.
    std::unique_ptr<SettingsPageModel> makePage(const QString& home = {}) {
        return std::make_unique<SettingsPageModel>(SettingsPageModel::Dependencies{
            m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), home});
    }

    // The last field is given a single folder, the one the screenshot tests treat as where
    // screenshots are looked for. Passing a missing or unreadable path lets a test exercise those
    // cases.
    std::unique_ptr<ScreenshotManager> makeScreenshots(PasteboardWatch& watch, const QString& desktop) {
        return std::make_unique<ScreenshotManager>(ScreenshotManager::Dependencies{
            m_env->defaults(), m_env->clock(), watch, m_env->folderPicker(), {desktop}});
    }

    // Waits for any pending write before reading. The caller therefore sees what the store
    // actually persisted, decoded from its notes file, rather than its in-memory list.
    QList<Note> notesOnDisk() {
        m_store->waitUntilWritten();
        return NotesFormat::decode(
                   readFile(QDir(m_store->notesDirectoryPath()).filePath(NotesFile::fileName())))
            .notes;
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // Registered before the store and page exist, so anything they read while being built
        // already sees the registered fallbacks.
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_page = makePage();
    }

    // Reverse of init(). The page holds a reference to the store, so it goes first. The store was
    // built from the environment's seams, so it goes before the environment.
    void cleanup() {
        m_page.reset();
        m_store.reset();
        m_env.reset();
    }

    // The label truncates rather than rounds. 0.29 × 100 is 28.999… in double arithmetic, so it
    // shows 28%, and 0.999 shows 99%, not 100%. NaN maps to 0%.
    void opacityLabelTruncates_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("label");
        QTest::newRow("0.29") << 0.29 << QStringLiteral("28%");
        QTest::newRow("1.0") << 1.0 << QStringLiteral("100%");
        QTest::newRow("0") << 0.0 << QStringLiteral("0%");
        QTest::newRow("NaN") << qQNaN() << QStringLiteral("0%");
        QTest::newRow("0.999") << 0.999 << QStringLiteral("99%");
    }

    void opacityLabelTruncates() {
        QFETCH(double, opacity);
        QFETCH(QString, label);
        QCOMPARE(SettingsPageModel::opacityLabel(opacity), label);
    }

    // What another version, a hand edit or a broken file left under "glassOpacity".
    void storedOpacityReadsAsTheNearestValidValue_data() {
        // Infinities clamp to the nearer end of 0…1. NaN, negative values and text that does not
        // parse all read as 0. Values above 1 read as 1.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("label");
        QTest::newRow("in range") << QStringLiteral("0.29") << 0.29 << QStringLiteral("28%");
        QTest::newRow("NaN") << QStringLiteral("nan") << 0.0 << QStringLiteral("0%");
        QTest::newRow("infinity") << QStringLiteral("inf") << 1.0 << QStringLiteral("100%");
        QTest::newRow("minus infinity") << QStringLiteral("-inf") << 0.0 << QStringLiteral("0%");
        QTest::newRow("below 0") << QStringLiteral("-0.5") << 0.0 << QStringLiteral("0%");
        QTest::newRow("above 1") << QStringLiteral("1.7") << 1.0 << QStringLiteral("100%");
        QTest::newRow("not a number at all") << QStringLiteral("lots") << 0.0 << QStringLiteral("0%");
    }

    void storedOpacityReadsAsTheNearestValidValue() {
        QFETCH(QString, stored);
        QFETCH(double, opacity);
        QFETCH(QString, label);

        // The fixture's page is dropped; the check uses a page built over the reopened defaults
        // instead.
        m_page.reset();
        // Written as a string and flushed, so the reopened defaults read it back from the file as
        // text, not as a double.
        m_env->defaults().setValue(SettingsKey::glassOpacity, stored);
        m_env->defaults().sync();
        // As after a restart: the value comes back from the file as text.
        auto defaults = m_env->reopenDefaults();
        // The reopened defaults are a new object, so the fallbacks must be registered on it again.
        defaults->registerDefaults(SettingsKey::registeredDefaults());
        // The scheme reads the same reopened defaults, so page and scheme agree on what is stored.
        const ColorScheme scheme(*defaults);
        SettingsPageModel page({*defaults, *m_store, m_env->clock(), scheme, {}});
        QCOMPARE(page.glassOpacity(), opacity);
        QCOMPARE(page.glassOpacityLabel(), label);
    }

    // setGlassOpacity writes to the defaults at once and emits settingsChanged exactly once per
    // call.
    void opacityChangesAreStoredAtOnce() {
        QSignalSpy changed(m_page.get(), &SettingsPageModel::settingsChanged);
        m_page->setGlassOpacity(0.42);
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity), 0.42);
        QCOMPARE(m_page->glassOpacityLabel(), QStringLiteral("42%"));
        QCOMPARE(changed.size(), 1);

        // Resetting stores 0.0 and emits glassOpacityReset carrying the value it replaced, here
        // 0.42. The fallback of -1 would surface if nothing were found.
        QSignalSpy reset(m_page.get(), &SettingsPageModel::glassOpacityReset);
        m_page->resetGlassOpacity();
        QCOMPARE(m_env->defaults().doubleValue(SettingsKey::glassOpacity, -1), 0.0);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(reset.first().first().toDouble(), 0.42);
    }

    // With nothing stored, the page reports dark. Setting a mode stores its raw text, for example
    // "light".
    void appearanceIsStoredAsItsRawValue() {
        QCOMPARE(m_page->appearanceMode(), AppearanceMode::dark);
        QVERIFY(m_page->isDark());
        m_page->setAppearanceMode(AppearanceMode::light);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::appearanceMode), QStringLiteral("light"));
        QVERIFY(!m_page->isDark());
        // A stored value that is no mode is shown as the mode the panel is drawn in: system.
        m_env->defaults().setValue(SettingsKey::appearanceMode, QStringLiteral("sepia"));
        QCOMPARE(m_page->appearanceMode(), AppearanceMode::system);
        QCOMPARE(m_page->isDark(), m_env->scheme().desktopIsDark());
    }

    // Both toggles start on, and each setter writes a plain bool under its own key.
    void toggles() {
        QVERIFY(m_page->feedbackEnabled());
        QVERIFY(m_page->showToolbarHints());
        m_page->setFeedbackEnabled(false);
        m_page->setShowToolbarHints(false);
        QCOMPARE(m_env->defaults().value(SettingsKey::feedbackEnabled), QVariant(false));
        QCOMPARE(m_env->defaults().value(SettingsKey::showToolbarHints), QVariant(false));
    }

    void statusMessages_data() {
        QTest::addColumn<QStringList>("messages"); // one per second of the script, empty: none
        QTest::addColumn<QStringList>("shown");    // what the row shows just after each second, to 5 s

        // Each message lasts 3 s from when it was first shown. In the first row, B appears at 1 s
        // and is shown at 1, 2 and 3 s, then gone at 4 s. The second row shows that showing the
        // same text again at 2 s does not extend it: A still disappears at 3 s, not at 5 s.
        const QString none;
        QTest::newRow("A at 0 s, B at 1 s: B until 4 s")
            << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QStringList{QStringLiteral("A"),
                                                                                    QStringLiteral("B"),
                                                                                    QStringLiteral("B"),
                                                                                    QStringLiteral("B"),
                                                                                    none,
                                                                                    none};
        QTest::newRow("A at 0 s and at 2 s: gone at 3 s")
            << QStringList{QStringLiteral("A"), none, QStringLiteral("A")}
            << QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), none, none, none};
        QTest::newRow("one message lasts 3 s")
            << QStringList{QStringLiteral("A")}
            << QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), none, none, none};
    }

    // Each step shows that second's message, if any, and checks the row. It then advances 999 ms
    // and checks that nothing changed before adding the last 1 ms. Expiry must therefore land
    // exactly on a whole-second boundary, not earlier.
    void statusMessages() {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, shown);

        for (int second = 0; second < shown.size(); ++second) {
            if (second < messages.size() && !messages.at(second).isEmpty())
                m_page->showStatus(messages.at(second));
            QCOMPARE(m_page->statusMessageText(), shown.at(second));
            QCOMPARE(m_page->statusMessage().has_value(), !shown.at(second).isEmpty());
            // Just before the next second, nothing has changed yet.
            m_env->clock().advance(999);
            QCOMPARE(m_page->statusMessageText(), shown.at(second));
            m_env->clock().advance(1);
        }
    }

    // The empty-bin row checks that restoring nothing produces no write and no notification.
    void restoreAll_data() {
        QTest::addColumn<int>("binned");
        QTest::newRow("three in the bin") << 3;
        QTest::newRow("empty bin") << 0;
    }

    void restoreAll() {
        QFETCH(int, binned);
        // One live note stays out of the bin, so the restore must leave it alone.
        m_store->save(QStringLiteral("live"));
        QList<QUuid> ids;
        for (int i = 0; i < binned; ++i) {
            ids.append(*m_store->save(QStringLiteral("binned %1").arg(i)));
            m_store->softDelete(ids.last());
        }
        QCOMPARE(m_page->recycleBinCount(), binned);
        // Discards the notifications posted by the setup saves and deletes, so only the restore's
        // own notifications are counted.
        m_env->takePosted();
        QSignalSpy writes(m_store.get(), &NoteStore::notesChanged);
        QSignalSpy counted(m_page.get(), &SettingsPageModel::notesChanged);
        // Moving the clock on by 5 s makes a restored note's updatedAt differ from its save time.
        // This shows that restoring stamps each note with the current time.
        m_env->clock().advanceSeconds(5);

        m_page->restoreAll();

        // One write and one announcement per restored note.
        QCOMPARE(writes.size(), binned);
        QCOMPARE(m_env->takePosted(), QStringList(binned, kNotesUpdated));
        QCOMPARE(counted.size(), binned);
        QCOMPARE(m_page->recycleBinCount(), 0);
        for (const QUuid& id : ids)
            QCOMPARE(m_store->note(id)->updatedAt, std::optional<Timestamp>(m_env->clock().now()));
        // Disk and memory must agree after all the per-note writes.
        QCOMPARE(notesOnDisk(), m_store->notes());
    }

    // Unlike restoreAll(), which writes once per note, emptying the bin writes and posts exactly
    // once even when the bin is already empty. The live note survives.
    void emptyBinOnAnEmptyBinStillWritesOnce() {
        m_store->save(QStringLiteral("live"));
        m_env->takePosted();
        QSignalSpy writes(m_store.get(), &NoteStore::notesChanged);
        m_page->emptyBin();
        QCOMPARE(writes.size(), 1);
        QCOMPARE(m_env->takePosted(), QStringList{kNotesUpdated});
        QCOMPARE(m_store->notes().size(), 1);
    }

    // Only the binned note is gone from disk. The surviving note's id confirms that the right one
    // was kept.
    void emptyBinRemovesBinnedNotesForGood() {
        const QUuid live = *m_store->save(QStringLiteral("live"));
        const QUuid gone = *m_store->save(QStringLiteral("gone"));
        m_store->softDelete(gone);
        m_page->emptyBin();
        QCOMPARE(m_page->recycleBinCount(), 0);
        QCOMPARE(notesOnDisk().size(), 1);
        QCOMPARE(notesOnDisk().first().id, live);
    }

    // Home is replaced by "~" only as a whole leading path component. A sibling such as a folder
    // whose name merely starts with home's name is left as is. A later repeat of home inside the
    // path is kept. A trailing slash on home is ignored. A root home abbreviates nothing.
    void displayPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside home") << QStringLiteral("/home/ada/.local/share/Brimwell/Notes")
                                     << QStringLiteral("/home/ada")
                                     << QStringLiteral("~/.local/share/Brimwell/Notes");
        QTest::newRow("the home folder")
            << QStringLiteral("/home/ada") << QStringLiteral("/home/ada") << QStringLiteral("~");
        QTest::newRow("outside home")
            << QStringLiteral("/media/backup/BrimwellNotes") << QStringLiteral("/home/ada")
            << QStringLiteral("/media/backup/BrimwellNotes");
        QTest::newRow("a neighbour of home")
            << QStringLiteral("/home/ada2/BrimwellNotes") << QStringLiteral("/home/ada")
            << QStringLiteral("/home/ada2/BrimwellNotes");
        QTest::newRow("home named again further down")
            << QStringLiteral("/home/ada/mnt/home/ada/BrimwellNotes") << QStringLiteral("/home/ada")
            << QStringLiteral("~/mnt/home/ada/BrimwellNotes");
        QTest::newRow("home with a trailing slash")
            << QStringLiteral("/home/ada/Notes") << QStringLiteral("/home/ada/") << QStringLiteral("~/Notes");
        QTest::newRow("home is the root")
            << QStringLiteral("/srv/Notes") << QStringLiteral("/") << QStringLiteral("/srv/Notes");
    }

    void displayPath() {
        QFETCH(QString, path);
        QFETCH(QString, home);
        QFETCH(QString, shown);
        QCOMPARE(SettingsPageModel::displayPath(path, home), shown);
    }

    // The store's default directory lies under the environment's home, so the page built with that
    // home shows it in the "~/" form.
    void notesFolderTextFollowsTheStore() {
        const auto page = makePage(m_env->home());
        QVERIFY(page->notesFolderText().startsWith(QStringLiteral("~/")));
        QCOMPARE(page->notesFolderText(), QStringLiteral("~/.local/share/Brimwell/Notes"));
    }

    // A named pipe in the notes folder is not copied on a move. The message then names it after a
    // semicolon.
    void changeFolderReportsItsOutcome_data() {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QStringList>("pipes"); // FIFOs in the notes folder
        QTest::addColumn<QString>("message");
        QTest::newRow("moved") << true << QStringList() << QStringLiteral("Storage location updated");
        QTest::newRow("cancelled") << false << QStringList() << QStringLiteral("Storage location unchanged");
        QTest::newRow("moved, a FIFO left out")
            << true << QStringList{QStringLiteral("pipe")}
            << QStringLiteral("Storage location updated; not copied, as not a file or folder: pipe");
    }

    void changeFolderReportsItsOutcome() {
        QFETCH(bool, pick);
        QFETCH(QStringList, pipes);
        QFETCH(QString, message);
        m_store->save(QStringLiteral("moving along"));
        // mkfifo returning 0 confirms the pipe was created before the move starts.
        for (const QString& pipe : pipes)
            QCOMPARE(
                ::mkfifo(QFile::encodeName(m_store->notesDirectoryPath() + u'/' + pipe).constData(), 0600),
                0);
        const QString picked = m_env->path(QStringLiteral("Elsewhere"));
        QDir().mkpath(picked);
        // The picker answers from a queue. A nullopt answer stands for a cancelled dialog.
        m_env->folderPicker().answers.append(pick ? std::optional<QString>(picked) : std::nullopt);
        QSignalSpy folder(m_page.get(), &SettingsPageModel::notesFolderChanged);

        m_page->changeFolder();
        // The outcome arrives later than the call, so QTRY_COMPARE polls the event loop until the
        // message appears.
        QTRY_COMPARE(m_page->statusMessageText(), message);
        QCOMPARE(folder.size(), pick ? 1 : 0);
        if (pick) {
            // The store moves into a fixed subfolder of the chosen folder, and its new path is
            // written to the defaults.
            QCOMPARE(m_store->notesDirectoryPath(), picked + QStringLiteral("/BrimwellNotes"));
            QCOMPARE(m_env->defaults().stringValue(SettingsKey::notesStoragePath),
                     m_store->notesDirectoryPath());
        }
        // The picker prompt is checked in every row, including the cancelled one.
        QCOMPARE(m_env->folderPicker().requests.first().prompt, QStringLiteral("Choose Folder"));
    }

    // The message lists up to three names in sorted order, then "…". A count is added only when
    // more than one name is left out. A single long name keeps its first 19 and last 20 characters
    // around "…". The 140-character name here therefore becomes 19 x's, "…", 19 z's and "!".
    void exportReportsItsOutcome_data() {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QStringList>("pipes"); // FIFOs in the notes folder
        QTest::addColumn<QString>("message");
        QTest::newRow("exported") << true << QStringList() << QStringLiteral("Backup exported");
        QTest::newRow("cancelled") << false << QStringList() << QStringLiteral("Backup cancelled or failed");
        QTest::newRow("exported, three FIFOs left out")
            << true << QStringList{"c", "a", "b"}
            << QStringLiteral("Backup exported; 3 not copied, as not a file or folder: a, b, c");
        QTest::newRow("exported, five FIFOs left out")
            << true << QStringList{"a", "b", "c", "d", "e"}
            << QStringLiteral("Backup exported; 5 not copied, as not a file or folder: a, b, c, …");
        QTest::newRow("exported, a long name left out")
            << true << QStringList{QString(20, u'x') + QString(100, u'y') + QString(19, u'z') + u'!'}
            << QStringLiteral("Backup exported; not copied, as not a file or folder: ") + QString(19, u'x') +
                   u'…' + QString(19, u'z') + u'!';
    }

    void exportReportsItsOutcome() {
        QFETCH(bool, pick);
        QFETCH(QStringList, pipes);
        QFETCH(QString, message);
        m_store->save(QStringLiteral("backed up"));
        // Each pipe is made in the notes folder so that the backup copy meets it.
        for (const QString& pipe : pipes)
            QCOMPARE(
                ::mkfifo(QFile::encodeName(m_store->notesDirectoryPath() + u'/' + pipe).constData(), 0600),
                0);
        const QString picked = m_env->path(QStringLiteral("Backups"));
        QDir().mkpath(picked);
        m_env->folderPicker().answers.append(pick ? std::optional<QString>(picked) : std::nullopt);
        // Cancelling leaves the backup folder absent and reports both outcomes with one message.
        m_page->exportBackup();
        QTRY_COMPARE(m_page->statusMessageText(), message);
        // A successful export leaves exactly one folder whose name matches the backup pattern in
        // the chosen folder.
        QCOMPARE(QDir(picked).entryList({QStringLiteral("Brimwell-Backup-*")}, QDir::Dirs).size(),
                 pick ? 1 : 0);
        // Every name left out, in full, as the message's detail (a long one on more lines).
        const QString detail = m_page->statusDetail();
        QCOMPARE(detail.isEmpty(), pipes.isEmpty());
        if (!pipes.isEmpty())
            QVERIFY(detail.startsWith(QStringLiteral("Not copied, as not a file or folder:\n")));
        QStringList named = pipes;
        std::sort(named.begin(), named.end()); // in the order the copy met them
        // Dropping the header line and joining the rest undoes any line breaks inside a long name.
        // The result must equal the sorted names run together.
        QCOMPARE(detail.split(u'\n').mid(1).join(QString()), named.join(QString()));
        // A message that names what was left out stays long enough to be read.
        m_env->clock().advance(SettingsPageModel::statusMessageMs);
        QCOMPARE(m_page->statusMessageText().isEmpty(), pipes.isEmpty());
        m_env->clock().advance(SettingsPageModel::leftOutMessageMs);
        QVERIFY(m_page->statusMessageText().isEmpty());
    }

    // The page closes while the folder dialog is open: the move still happens, and its answer
    // reaches nobody.
    void anAnswerAfterThePageClosedTouchesNothing() {
        const QString picked = m_env->path(QStringLiteral("Later"));
        QDir().mkpath(picked);
        m_env->folderPicker().answers.append(picked);
        m_page->changeFolder();
        // The page is destroyed while the move it started is still pending.
        m_page.reset();
        QTRY_COMPARE(m_store->notesDirectoryPath(), picked + QStringLiteral("/BrimwellNotes"));
        // Flushes queued events, so that any delivery aimed at the destroyed page would run inside
        // this test.
        QCoreApplication::processEvents();
    }

    // The default menu offers 7, 30, 90 and 365 days plus Forever, stored as 0. With nothing
    // stored, the page shows 30. A stored value outside the menu, such as 14, is inserted in day
    // order.
    void retentionChoices_data() {
        QTest::addColumn<int>("stored"); // -1: nothing stored
        QTest::addColumn<int>("chosen"); // -1: nothing chosen
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<int>("shownDays");
        QTest::addColumn<QString>("description");

        const QStringList five{QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("90 days"),
                               QStringLiteral("1 year"), QStringLiteral("Forever")};
        const QString forever =
            QStringLiteral("Items are kept indefinitely. Pinned items are never deleted.");
        const auto older = [](int days) {
            return QStringLiteral(
                       "Items older than %1 days are automatically removed. Pinned items are never deleted.")
                .arg(days);
        };
        QTest::newRow("nothing stored") << -1 << -1 << five << 30 << older(30);
        QTest::newRow("Forever chosen") << -1 << 0 << five << 0 << forever;
        QTest::newRow("7 days chosen") << -1 << 7 << five << 7 << older(7);
        QStringList withFourteen = five;
        withFourteen.insert(1, QStringLiteral("14 days"));
        QTest::newRow("14 stored") << 14 << -1 << withFourteen << 14 << older(14);
    }

    void retentionChoices() {
        QFETCH(int, stored);
        QFETCH(int, chosen);
        QFETCH(QStringList, menu);
        QFETCH(int, shownDays);
        QFETCH(QString, description);

        // Written before the clipboard manager and page are built, so both see it from the start.
        if (stored >= 0)
            m_env->defaults().setValue(SettingsKey::clipboardRetentionDays, stored);
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        ClipboardManager clipboard(watch, m_env->defaults(), m_env->clock(), QString());
        // Passing a clipboard manager is what makes hasClipboard() true and the retention section
        // available.
        SettingsPageModel page(
            {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), {}, &clipboard});
        QVERIFY(page.hasClipboard());
        QSignalSpy changed(&page, &SettingsPageModel::clipboardChanged);
        if (chosen >= 0)
            page.setRetentionDays(chosen);

        QStringList titles;
        for (const SettingsPageModel::RetentionChoice& choice : page.retentionMenu())
            titles.append(choice.title);
        QCOMPARE(titles, menu);
        QCOMPARE(page.retentionDays(), shownDays);
        QCOMPARE(page.retentionDescription(), description);
        if (chosen >= 0) {
            QCOMPARE(m_env->defaults().value(SettingsKey::clipboardRetentionDays).toInt(), chosen);
            // As after a restart.
            const auto reopened = m_env->reopenDefaults();
            ClipboardManager again(watch, *reopened, m_env->clock(), QString());
            QCOMPARE(again.retentionDays(), chosen);
        }
    }

    // Clearing empties the manager's history and shows a status line that is gone once the clock
    // has moved 3 s.
    void clearClipboardHistoryReportsIt() {
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        ClipboardManager clipboard(watch, m_env->defaults(), m_env->clock(), QString());
        SettingsPageModel page(
            {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), {}, &clipboard});
        page.clearClipboardHistory();
        QVERIFY(clipboard.history().isEmpty());
        QCOMPARE(page.statusMessageText(), QStringLiteral("Clipboard history cleared"));
        m_env->clock().advanceSeconds(3.0);
        QVERIFY(!page.statusMessage());
    }

    // What the section shows for what is stored, and that building the page starts capture.
    void screenshotSection_data() {
        // With nothing stored, capture is off with a maximum of 20. Zero and negative maxima also
        // read as 20. A stored maximum outside 10, 20 and 30 is inserted into the menu in sorted
        // position: 15 between 10 and 20, 50 last.
        QTest::addColumn<QVariant>("storedEnabled"); // invalid: absent
        QTest::addColumn<QVariant>("storedMax");     // invalid: absent
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("maxScreenshots");
        QTest::addColumn<QList<int>>("menu");

        const QList<int> three{10, 20, 30};
        const QString keys = QStringLiteral("Print Screen to capture and copy");
        QTest::newRow("nothing stored: off, 20")
            << QVariant() << QVariant() << false << QString() << 20 << three;
        QTest::newRow("off with 10") << QVariant(false) << QVariant(10) << false << QString() << 10 << three;
        QTest::newRow("on with 30") << QVariant(true) << QVariant(30) << true << keys << 30 << three;
        QTest::newRow("on, 0 stored reads as 20")
            << QVariant(true) << QVariant(0) << true << keys << 20 << three;
        QTest::newRow("on, -4 stored reads as 20")
            << QVariant(true) << QVariant(-4) << true << keys << 20 << three;
        QTest::newRow("15 stored elsewhere, in its place")
            << QVariant(true) << QVariant(15) << true << keys << 15 << QList<int>{10, 15, 20, 30};
        QTest::newRow("50 stored elsewhere, last")
            << QVariant(true) << QVariant(50) << true << keys << 50 << QList<int>{10, 20, 30, 50};
    }

    void screenshotSection() {
        QFETCH(QVariant, storedEnabled);
        QFETCH(QVariant, storedMax);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        QFETCH(int, maxScreenshots);
        QFETCH(QList<int>, menu);

        if (storedEnabled.isValid())
            m_env->defaults().setValue(SettingsKey::screenshotHistoryEnabled, storedEnabled);
        if (storedMax.isValid())
            m_env->defaults().setValue(SettingsKey::screenshotMaxCount, storedMax);
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        // The screenshot manager exists before any page does but is not yet activated. The
        // fixture's page, built without it, reports no screenshots.
        const auto screenshots = makeScreenshots(watch, m_env->path(QStringLiteral("Desktop")));
        QVERIFY(!m_page->hasScreenshots());
        QVERIFY(!screenshots->isActivated());

        // Building a page with the manager activates it. Its permission then follows whether
        // capture is stored as on.
        SettingsPageModel page(
            {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), {}, nullptr, screenshots.get()});
        QVERIFY(page.hasScreenshots());
        QVERIFY(screenshots->isActivated());
        QCOMPARE(page.screenshotHistoryEnabled(), enabled);
        QCOMPARE(screenshots->hasPermission(), enabled);
        QCOMPARE(page.screenshotHint(), hint);
        QVERIFY(!page.screenshotPermissionMissing());
        QCOMPARE(page.maxScreenshots(), maxScreenshots);
        QCOMPARE(page.maxScreenshotsMenu(), menu);
    }

    // Enabling capture stores both the flag and the picker's maximum. Disabling it clears the hint
    // and leaves no timer running on the fake clock.
    void switchingScreenshotHistory() {
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        const auto screenshots = makeScreenshots(watch, m_env->path(QStringLiteral("Desktop")));
        SettingsPageModel page(
            {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), {}, nullptr, screenshots.get()});
        QSignalSpy changed(&page, &SettingsPageModel::screenshotsChanged);

        // screenshotsChanged may fire more than once per change, so the following checks only
        // require at least one emission.
        page.setScreenshotHistoryEnabled(true);
        QVERIFY(screenshots->isEnabled());
        QVERIFY(changed.size() >= 1);
        QCOMPARE(m_env->defaults().value(SettingsKey::screenshotHistoryEnabled), QVariant(true));
        // Nothing was stored: the picker's 20 is stored with it.
        QCOMPARE(m_env->defaults().intValue(SettingsKey::screenshotMaxCount, 0), 20);
        QCOMPARE(page.screenshotHint(), QStringLiteral("Print Screen to capture and copy"));

        // Cleared so each step's emission count covers that step alone.
        changed.clear();
        page.setMaxScreenshots(10);
        QCOMPARE(m_env->defaults().intValue(SettingsKey::screenshotMaxCount, 0), 10);
        QCOMPARE(screenshots->maxCount(), 10);
        QCOMPARE(page.maxScreenshots(), 10);
        QVERIFY(changed.size() >= 1);

        changed.clear();
        page.setScreenshotHistoryEnabled(false);
        QVERIFY(!screenshots->isEnabled());
        QVERIFY(changed.size() >= 1);
        QCOMPARE(m_env->defaults().value(SettingsKey::screenshotHistoryEnabled), QVariant(false));
        QCOMPARE(page.screenshotHint(), QString());
        QCOMPARE(m_env->clock().activeTimerCount(), 0);
    }

    // A folder screenshots are looked for in that does not exist is no obstacle: capture starts
    // and the hint names the key. One that exists but cannot be listed: the hint says so while the
    // access dialog is up; refusing it switches capture off, and the page shows that at once.
    void screenshotsWithAFolderMissingOrUnlistable_data() {
        QTest::addColumn<bool>("unlistable");
        QTest::newRow("missing") << false;
        QTest::newRow("there but unlistable") << true;
    }
    // In both cases capture is switched on through the page. Only the unlistable folder should
    // lead to a request through the folder picker.
    void screenshotsWithAFolderMissingOrUnlistable() {
        QFETCH(bool, unlistable);
        const QString desktop = m_env->path(QStringLiteral("No Desktop"));
        // A link to itself: there, but nobody can open it (permissions would not stop root).
        if (unlistable)
            QCOMPARE(::symlink("No Desktop", QFile::encodeName(desktop).constData()), 0);
        FakePasteboard pasteboard;
        PasteboardWatch watch(pasteboard, m_env->clock());
        const auto screenshots = makeScreenshots(watch, desktop);
        SettingsPageModel page(
            {m_env->defaults(), *m_store, m_env->clock(), m_env->scheme(), {}, nullptr, screenshots.get()});
        // Spying starts before enabling, but it is cleared before the wait for the refusal, so
        // that check covers only the switch back off.
        QSignalSpy changed(&page, &SettingsPageModel::screenshotsChanged);
        page.setScreenshotHistoryEnabled(true);
        if (!unlistable) {
            QCOMPARE(m_env->folderPicker().requests.size(), 0);
            QVERIFY(!page.screenshotPermissionMissing());
            QCOMPARE(page.screenshotHint(), QStringLiteral("Print Screen to capture and copy"));
            return;
        }
        // No answer is queued for this request. The switch back off therefore comes from the
        // picker, and QTRY_VERIFY waits for it.
        QCOMPARE(m_env->folderPicker().requests.size(), 1);
        QVERIFY(page.screenshotPermissionMissing());
        QCOMPARE(page.screenshotHint(), QStringLiteral("Permission required"));
        changed.clear();
        QTRY_VERIFY(!page.screenshotHistoryEnabled());
        QVERIFY(changed.size() >= 1);
        QCOMPARE(page.screenshotHint(), QString());
        QVERIFY(!page.screenshotPermissionMissing());
    }

    // The sign-in state is made by the page that first asks for it and kept by its owner.
    void thePageMakesTheSignInState() {
        // The factory counts its calls and builds the service only on the first one. Each page
        // calls it once while being built. A second page therefore receives the same object, which
        // the test's own unique_ptr keeps alive across both pages.
        SupabaseManager backend;
        std::unique_ptr<AuthService> made;
        int asked = 0;
        const auto signInState = [&]() -> AuthService& {
            ++asked;
            if (!made)
                made = std::make_unique<AuthService>(backend, m_env->center(), m_env->clock());
            return *made;
        };
        {
            SettingsPageModel page({m_env->defaults(),
                                    *m_store,
                                    m_env->clock(),
                                    m_env->scheme(),
                                    {},
                                    nullptr,
                                    nullptr,
                                    signInState});
            // The first page's call made the service, and the page exposes that same object.
            QCOMPARE(asked, 1);
            QCOMPARE(page.signInState(), made.get());
        }
        SettingsPageModel again({m_env->defaults(),
                                 *m_store,
                                 m_env->clock(),
                                 m_env->scheme(),
                                 {},
                                 nullptr,
                                 nullptr,
                                 signInState});
        QCOMPARE(asked, 2);
        QCOMPARE(again.signInState(), made.get());
        // The service stays signed out, with a retry pending, after both pages have asked for it.
        QVERIFY(!made->isSignedIn());
        QVERIFY(made->isRetryPending());
    }

    // Opening the folder asks the file manager to reveal the notes directory exactly once. It
    // leaves an Attachments subfolder in place and posts no status message.
    void openFolderRevealsIt() {
        m_page->openFolder();
        QCOMPARE(m_env->fileManager().revealed, QStringList{m_store->notesDirectoryPath()});
        QVERIFY(QDir(m_store->notesDirectoryPath()).exists(QStringLiteral("Attachments")));
        QVERIFY(!m_page->statusMessage());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(SettingsPageModelTest)
#include "tst_SettingsPageModel.moc"
