#pragma once

#include "Platform/Timestamp.h"
#include "Services/Screenshot/ScreenshotFolderWatch.h"
#include "Services/Screenshot/ScreenshotFolders.h"
#include "Services/Screenshot/ScreenshotItem.h"
#include "Services/Screenshot/ScreenshotPicture.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class FolderPicker;
class QTemporaryDir;
class Pasteboard;
class PasteboardWatch;

// Collects new screenshots while screenshot history is on: pictures larger than 100 x 100 pixels
// that appear on the pasteboard (looked at on the pasteboard watch's 0.5 s beat after a change)
// and new screenshot files in the folders screenshot tools save to (looked at on a 1.0 s beat after
// the system tells of a change there): the Pictures folder's screenshot folder, under the names
// the tools give it in each language, the Pictures folder and the Desktop. At rest nothing runs,
// whatever the folders hold; after a change only names not seen before are looked at. The history
// lives in memory only, pinned items first, and holds at most "screenshotMaxCount" unpinned items.
// Listing the folders, reading and decoding run on a worker thread; the lists, settings and timers
// belong to the interface thread.
//
// Capture runs from the manager's creation at launch whenever the stored setting is on, until
// disable(). A folder that does not exist is not watched until it appears, and never keeps
// capture from running; one that exists but cannot be listed holds capture back and, once the
// screenshot or settings page is first shown (activate()) or the feature is switched on, the user
// is asked for it with the folder dialog. The settings page switches capture with enable() /
// disable() and sets the limit with setMaxCount().
class ScreenshotManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool hasPermission READ hasPermission NOTIFY permissionChanged)
    Q_PROPERTY(int maxCount READ maxCount WRITE setMaxCount NOTIFY maxCountChanged)

public:
    // A new screenshot is seen within these times.
    static constexpr int pasteboardBeatMs = 500;
    static constexpr int folderBeatMs = 1000;
    // A pasteboard picture must be larger than this on both sides.
    static constexpr int minimumPictureSide = 100;

    struct Dependencies {
        Defaults& defaults;
        Clock& clock;
        PasteboardWatch& pasteboardWatch;
        FolderPicker& folderPicker;
        // Where screenshot files are looked for: ScreenshotFolders::standardFolders() in the app.
        QStringList folders;
        // Around the folder access dialog: the overlay stops hiding on outside clicks meanwhile.
        std::function<void()> accessDialogOpening = {};
        std::function<void()> accessDialogClosed = {};
        ScreenshotPicture::Limits limits = {};
    };

    explicit ScreenshotManager(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenshotManager() override;

    // The first showing of the screenshot or settings page: when a folder that exists cannot be
    // listed, the user is asked for it now. Later calls do nothing.
    void activate();
    bool isActivated() const { return m_activated; }

    const QList<ScreenshotItem>& screenshots() const { return m_items; }
    std::optional<ScreenshotItem> item(const QUuid& id) const;

    bool isEnabled() const { return m_enabled; }
    // Every folder that exists can be listed and capture runs.
    bool hasPermission() const { return m_hasPermission; }
    bool isAccessDialogOpen() const { return m_accessDialogOpen; }

    // Switches capture on (storing "screenshotHistoryEnabled" and, when no positive maximum is
    // stored, 20 under "screenshotMaxCount") or off. Switching off keeps the history.
    void enable();
    void disable();

    // The effective maximum of unpinned items: the stored value when positive, else 20.
    int maxCount() const;
    // Stores the maximum and trims at once; raising it brings nothing back.
    void setMaxCount(int count);

    void togglePin(const QUuid& id);
    // Puts the picture back on the pasteboard; that change is not captured again.
    void copyToClipboard(const QUuid& id);
    void deleteScreenshot(const QUuid& id);

    // A PNG file of the picture in a private temporary folder, for dragging out to file managers.
    // Written once per item; empty when it cannot be written.
    QString temporaryFile(const QUuid& id);

    // Pasteboard reads and decoding jobs not finished yet (tests wait for 0).
    int pendingWork() const { return m_pendingWork; }
    // How often the folders were listed since capture started, the first listing included, and
    // how many changes the system told of meanwhile (tests and the idle benchmark read them).
    int folderLooks() const { return m_folderLooks; }
    int folderChangesNoticed() const { return m_folderWatch.changesNoticed(); }

Q_SIGNALS:
    void screenshotsChanged();
    void enabledChanged(bool enabled);
    void permissionChanged(bool hasPermission);
    void maxCountChanged(int maxCount);

private:
    struct FileAttempt {
        QString folder;
        QString name;
        bool inFlight = false;
    };
    // What came of trying a new file: nothing when it is gone or its 5 s window ended.
    using FileTry = std::optional<ScreenshotPicture::Result>;

    void checkAccessAndStart();
    QString firstUnlistableFolder() const;
    void requestAccess(const QString& folder);
    void grantAccess();
    void switchOff();
    void startObserving();
    void startFolderMonitoring();
    void stopCapture();
    void checkPasteboard();
    void onFolderBeat(const QStringList& changedFolders);
    void lookAtFolders();
    void takeNewFiles(const QList<ScreenshotFolders::Look>& looks);
    void tryFile(const QString& path);
    // Runs work on the worker and hands its result to done on this thread, unless capture was
    // switched off meanwhile.
    template <typename Result>
    void onWorker(std::function<Result()> work, std::function<void(const Result&)> done);
    void addScreenshot(const ScreenshotPicture::Result& picture, Timestamp capturedAt);
    void trimToLimit();
    void setPermission(bool hasPermission);
    qsizetype indexOf(const QUuid& id) const;

    Dependencies m_deps;
    Pasteboard& m_pasteboard;
    QList<ScreenshotItem> m_items;
    bool m_activated = false;
    bool m_enabled = false;
    bool m_hasPermission = false;
    bool m_accessDialogOpen = false;
    bool m_observing = false; // the pasteboard is looked at on the watch's beats
    int m_lastChangeCount = 0;
    std::optional<int> m_ownChangeCount;
    ScreenshotFolderWatch m_folderWatch;
    // For each folder listed so far, every name in it at the last look.
    QHash<QString, QSet<QString>> m_knownFiles;
    // The folders told changed and not looked at yet.
    QSet<QString> m_foldersToLook;
    // By path: new screenshot files inside their 5 s window that could not be read yet (still
    // being written); tried again on every beat until the window ends.
    QHash<QString, FileAttempt> m_pendingFiles;
    bool m_listing = false; // a listing of the folders is under way
    int m_folderLooks = 0;
    // Bumped by disable(), so that results of work started before are dropped.
    quint64 m_generation = 0;
    int m_pendingWork = 0;
    QThreadPool m_workers;
    std::unique_ptr<QTemporaryDir> m_dragFolder;
    QHash<QUuid, QString> m_dragFiles;
};
