#include "Services/Screenshot/ScreenshotManager.h"

#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/FolderPicker.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

Q_LOGGING_CATEGORY(lcScreenshots, "com.brimwell.app.Screenshots")

namespace {

// The folder as the dialog names it: "Desktop", "Pictures", "Screenshots".
QString shownName(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

} // namespace

ScreenshotManager::ScreenshotManager(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_pasteboard(m_deps.pasteboardWatch.pasteboard()),
      m_folderWatch(m_deps.clock, folderBeatMs) {
    // One worker: captures are decoded in the order they were seen.
    m_workers.setMaxThreadCount(1);
    m_enabled = m_deps.defaults.boolValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), false);
    connect(&m_deps.defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::screenshotMaxCount)) {
            trimToLimit();
            Q_EMIT maxCountChanged(maxCount());
        }
    });
    connect(&m_deps.pasteboardWatch, &PasteboardWatch::tick, this, &ScreenshotManager::checkPasteboard);
    connect(&m_folderWatch, &ScreenshotFolderWatch::beat, this, &ScreenshotManager::onFolderBeat);
    // Capture runs from launch; a folder that needs the dialog waits for a page to be shown.
    if (m_enabled)
        checkAccessAndStart();
}

ScreenshotManager::~ScreenshotManager() {
    // Results of unfinished work are posted to this object; Qt drops them once it is gone.
    m_workers.waitForDone();
}

void ScreenshotManager::activate() {
    if (m_activated)
        return;
    m_activated = true;
    if (m_enabled && !m_hasPermission)
        checkAccessAndStart();
}

std::optional<ScreenshotItem> ScreenshotManager::item(const QUuid& id) const {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

qsizetype ScreenshotManager::indexOf(const QUuid& id) const {
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&id](const ScreenshotItem& each) { return each.id == id; });
    return found == m_items.cend() ? -1 : found - m_items.cbegin();
}

void ScreenshotManager::enable() {
    if (m_enabled)
        return;
    m_enabled = true;
    m_activated = true;
    m_deps.defaults.setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), true);
    if (m_deps.defaults.intValue(QLatin1String(SettingsKey::screenshotMaxCount), 0) <= 0)
        m_deps.defaults.setValue(QLatin1String(SettingsKey::screenshotMaxCount),
                                 ScreenshotHistory::defaultMaximum);
    Q_EMIT enabledChanged(true);
    checkAccessAndStart();
}

void ScreenshotManager::disable() {
    if (!m_enabled)
        return;
    m_enabled = false;
    m_deps.defaults.setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), false);
    stopCapture();
    setPermission(false);
    Q_EMIT enabledChanged(false);
}

void ScreenshotManager::switchOff() {
    const bool wasEnabled = m_enabled;
    m_enabled = false;
    m_deps.defaults.setValue(QLatin1String(SettingsKey::screenshotHistoryEnabled), false);
    stopCapture();
    setPermission(false);
    if (wasEnabled)
        Q_EMIT enabledChanged(false);
}

void ScreenshotManager::stopCapture() {
    ++m_generation;
    m_observing = false;
    m_folderWatch.stop();
    m_lastChangeCount = 0;
    m_knownFiles.clear();
    m_foldersToLook.clear();
    m_pendingFiles.clear();
    m_listing = false;
}

void ScreenshotManager::setPermission(bool hasPermission) {
    if (m_hasPermission == hasPermission)
        return;
    m_hasPermission = hasPermission;
    Q_EMIT permissionChanged(hasPermission);
}

int ScreenshotManager::maxCount() const {
    return ScreenshotHistory::effectiveMaximum(
        m_deps.defaults.intValue(QLatin1String(SettingsKey::screenshotMaxCount), 0));
}

void ScreenshotManager::setMaxCount(int count) {
    m_deps.defaults.setValue(QLatin1String(SettingsKey::screenshotMaxCount), count);
    trimToLimit();
}

void ScreenshotManager::checkAccessAndStart() {
    const QString unlistable = firstUnlistableFolder();
    if (unlistable.isEmpty())
        grantAccess();
    else if (m_activated)
        requestAccess(unlistable);
    // Otherwise capture waits for the first page that is shown, which asks.
}

QString ScreenshotManager::firstUnlistableFolder() const {
    for (const QString& folder : m_deps.folders) {
        if (ScreenshotFolders::access(folder) == ScreenshotFolders::Access::unlistable)
            return folder;
    }
    return {};
}

void ScreenshotManager::requestAccess(const QString& folder) {
    if (m_accessDialogOpen)
        return;
    m_accessDialogOpen = true;
    if (m_deps.accessDialogOpening)
        m_deps.accessDialogOpening();
    const QString name = shownName(folder);
    FolderPicker::Request request;
    request.title = QStringLiteral("Grant %1 Access").arg(name);
    request.prompt = QStringLiteral("Grant Access");
    request.message = QStringLiteral("Brimwell needs access to your %1 folder to track screenshots.\n\n"
                                     "Please select your %1 folder to grant access.")
                          .arg(name);
    request.startDirectory = folder;
    request.canCreateFolders = false;
    QPointer<ScreenshotManager> self(this);
    m_deps.folderPicker.pickFolder(request, [self](std::optional<QString> picked) {
        if (!self)
            return;
        self->m_accessDialogOpen = false;
        if (self->m_deps.accessDialogClosed)
            self->m_deps.accessDialogClosed();
        // Switched off while the dialog was up: the answer no longer matters.
        if (!self->m_enabled)
            return;
        // Whatever folder was picked, capture watches its own folders, so those are what must list.
        if (picked && self->firstUnlistableFolder().isEmpty())
            self->grantAccess();
        else
            self->switchOff();
    });
}

void ScreenshotManager::grantAccess() {
    setPermission(true);
    startObserving();
    startFolderMonitoring();
}

void ScreenshotManager::startObserving() {
    m_observing = true;
    // What is on the pasteboard now is never captured.
    m_lastChangeCount = m_pasteboard.changeCount();
}

void ScreenshotManager::startFolderMonitoring() {
    m_knownFiles.clear();
    m_foldersToLook.clear();
    m_pendingFiles.clear();
    const QStringList folders = ScreenshotFolders::distinct(m_deps.folders);
    // Watched before the first listing, so that nothing made meanwhile is missed.
    m_folderWatch.start(folders);
    // Screenshot files already in the folders are never captured: the first listing only notes
    // them. The worker runs it before any later look.
    m_listing = true;
    ++m_folderLooks;
    using Names = QHash<QString, QSet<QString>>;
    onWorker<Names>(
        [folders] {
            Names found;
            for (const QString& folder : folders) {
                if (std::optional<QSet<QString>> names = ScreenshotFolders::names(folder))
                    found.insert(folder, std::move(*names));
            }
            return found;
        },
        [this](const Names& found) {
            m_listing = false;
            // A folder not there yet is missing here: what appears in it later is judged by its age.
            m_knownFiles = found;
            if (!m_foldersToLook.isEmpty())
                m_folderWatch.wakeAgain();
        });
}

void ScreenshotManager::checkPasteboard() {
    if (!m_enabled || !m_observing)
        return;
    const int count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count;
    // Our own copy back is known by the change it made, not by timing.
    if (m_ownChangeCount && *m_ownChangeCount == count) {
        qCDebug(lcScreenshots) << "the copy back is not captured";
        return;
    }
    const Timestamp seenAt = m_deps.clock.now();
    const quint64 generation = m_generation;
    // The pasteboard reads another program's picture off this thread and gives up on a slow owner.
    ++m_pendingWork;
    m_pasteboard.read(Pasteboard::Content::Image, this,
                      [this, seenAt, generation](const PasteboardSnapshot& snapshot) {
                          --m_pendingWork;
                          if (!snapshot.answered || snapshot.image.isNull() || generation != m_generation)
                              return;
                          ScreenshotPicture::Limits limits = m_deps.limits;
                          limits.minimumSideExclusive = minimumPictureSide;
                          const QImage image = snapshot.image;
                          onWorker<ScreenshotPicture::Result>(
                              [image, limits] { return ScreenshotPicture::fromImage(image, limits); },
                              [this, seenAt](const ScreenshotPicture::Result& result) {
                                  if (result.outcome == ScreenshotPicture::Outcome::Ok)
                                      addScreenshot(result, seenAt);
                              });
                      });
}

void ScreenshotManager::onFolderBeat(const QStringList& changedFolders) {
    if (!m_enabled)
        return;
    for (const QString& folder : changedFolders)
        m_foldersToLook.insert(folder);
    // Files still being written are tried again.
    const QStringList pending = m_pendingFiles.keys();
    for (const QString& path : pending)
        tryFile(path);
    // A listing that takes longer than a beat (a slow or network home) is not queued up behind:
    // the folders told meanwhile are looked at on the beat after it.
    if (m_listing) {
        m_folderWatch.wakeAgain();
        return;
    }
    if (!m_foldersToLook.isEmpty())
        lookAtFolders();
}

void ScreenshotManager::lookAtFolders() {
    QList<std::pair<QString, QSet<QString>>> folders;
    for (const QString& folder : ScreenshotFolders::distinct(m_deps.folders)) {
        if (m_foldersToLook.contains(folder))
            folders.append({folder, m_knownFiles.value(folder)});
    }
    m_foldersToLook.clear();
    if (folders.isEmpty())
        return;
    m_listing = true;
    ++m_folderLooks;
    onWorker<QList<ScreenshotFolders::Look>>(
        [folders] {
            QList<ScreenshotFolders::Look> looks;
            for (const auto& [folder, known] : folders)
                looks.append(ScreenshotFolders::look(folder, known));
            return looks;
        },
        [this](const QList<ScreenshotFolders::Look>& looks) {
            m_listing = false;
            takeNewFiles(looks);
            if (!m_foldersToLook.isEmpty())
                m_folderWatch.wakeAgain();
        });
}

void ScreenshotManager::takeNewFiles(const QList<ScreenshotFolders::Look>& looks) {
    const Timestamp now = m_deps.clock.now();
    for (const ScreenshotFolders::Look& look : looks) {
        // A folder that cannot be listed this time keeps what was known of it.
        if (!look.names)
            continue;
        for (const ScreenshotFolders::Entry& entry : look.fresh) {
            // Not a file we read, or too old (a file copied in, or one that was there all along).
            if (!entry.isRegularFile || !ScreenshotFolders::isNew(entry.created, entry.modified, now))
                continue;
            if (!m_pendingFiles.contains(entry.path))
                m_pendingFiles.insert(entry.path, FileAttempt{look.folder, entry.name});
            tryFile(entry.path);
        }
        // A file that went away is forgotten; coming back under the same name makes it new again.
        for (auto it = m_pendingFiles.begin(); it != m_pendingFiles.end();) {
            if (it->folder == look.folder && !look.names->contains(it->name))
                it = m_pendingFiles.erase(it);
            else
                ++it;
        }
        m_knownFiles.insert(look.folder, *look.names);
    }
}

void ScreenshotManager::tryFile(const QString& path) {
    auto attempt = m_pendingFiles.find(path);
    if (attempt == m_pendingFiles.end() || attempt->inFlight)
        return;
    attempt->inFlight = true;
    const Timestamp seenAt = m_deps.clock.now();
    const ScreenshotPicture::Limits limits = m_deps.limits;
    const QString folder = attempt->folder;
    const QString name = attempt->name;
    onWorker<FileTry>(
        [folder, name, path, limits, seenAt]() -> FileTry {
            // Still there, and still inside its window (a file being written keeps it open).
            const std::optional<ScreenshotFolders::Entry> entry = ScreenshotFolders::entry(folder, name);
            if (!entry || !entry->isRegularFile ||
                !ScreenshotFolders::isNew(entry->created, entry->modified, seenAt))
                return std::nullopt;
            return ScreenshotPicture::fromFile(path, limits);
        },
        [this, path, seenAt](const FileTry& result) {
            auto attempt = m_pendingFiles.find(path);
            if (attempt == m_pendingFiles.end())
                return;
            attempt->inFlight = false;
            if (!result) {
                m_pendingFiles.erase(attempt);
                return;
            }
            switch (result->outcome) {
            case ScreenshotPicture::Outcome::Ok:
                m_pendingFiles.erase(attempt);
                addScreenshot(*result, seenAt);
                break;
            case ScreenshotPicture::Outcome::Unreadable:
            case ScreenshotPicture::Outcome::Incomplete:
            case ScreenshotPicture::Outcome::NotAPicture:
                // Still being written: the next beat tries again while the file is new.
                m_folderWatch.wakeAgain();
                break;
            case ScreenshotPicture::Outcome::NotRegularFile:
            case ScreenshotPicture::Outcome::TooLarge:
            case ScreenshotPicture::Outcome::TooSmall:
                m_pendingFiles.erase(attempt);
                break;
            }
        });
}

template <typename Result>
void ScreenshotManager::onWorker(std::function<Result()> work, std::function<void(const Result&)> done) {
    ++m_pendingWork;
    const quint64 generation = m_generation;
    m_workers.start([this, work = std::move(work), done = std::move(done), generation]() mutable {
        Result result = work();
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), result = std::move(result), generation] {
                --m_pendingWork;
                // Work started before the last switch-off is dropped.
                if (generation != m_generation || !m_enabled)
                    return;
                done(result);
            },
            Qt::QueuedConnection);
    });
}

void ScreenshotManager::addScreenshot(const ScreenshotPicture::Result& picture, Timestamp capturedAt) {
    ScreenshotItem item;
    item.id = QUuid::createUuid();
    item.png = picture.png;
    item.thumbnail = picture.thumbnail;
    item.pixelSize = picture.pixelSize;
    item.timestamp = capturedAt;
    ScreenshotHistory::insert(m_items, std::move(item));
    ScreenshotHistory::trim(m_items, maxCount());
    qCDebug(lcScreenshots).nospace() << "captured a picture of " << picture.pixelSize.width() << 'x'
                                     << picture.pixelSize.height();
    Q_EMIT screenshotsChanged();
}

void ScreenshotManager::trimToLimit() {
    const QList<QUuid> removed = ScreenshotHistory::trim(m_items, maxCount());
    if (removed.isEmpty())
        return;
    for (const QUuid& id : removed)
        m_dragFiles.remove(id);
    Q_EMIT screenshotsChanged();
}

void ScreenshotManager::togglePin(const QUuid& id) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    m_items[index].isPinned = !m_items[index].isPinned;
    ScreenshotHistory::sortForDisplay(m_items);
    Q_EMIT screenshotsChanged();
}

void ScreenshotManager::copyToClipboard(const QUuid& id) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // The PNG as it is: no decoding, and every Linux program that takes pictures reads PNG.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), m_items.at(index).png);
    m_ownChangeCount = m_pasteboard.setMimeData(data);
}

void ScreenshotManager::deleteScreenshot(const QUuid& id) {
    const auto removed = m_items.removeIf([&id](const ScreenshotItem& each) { return each.id == id; });
    if (removed == 0)
        return;
    m_dragFiles.remove(id);
    Q_EMIT screenshotsChanged();
}

QString ScreenshotManager::temporaryFile(const QUuid& id) {
    const qsizetype index = indexOf(id);
    if (index < 0)
        return {};
    if (const auto existing = m_dragFiles.constFind(id);
        existing != m_dragFiles.cend() && QFile::exists(*existing))
        return *existing;
    if (!m_dragFolder) {
        m_dragFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brimwell-drag-XXXXXX"));
        if (!m_dragFolder->isValid()) {
            m_dragFolder.reset();
            return {};
        }
    }
    const ScreenshotItem& item = m_items.at(index);
    const QString stamp =
        item.timestamp.toLocalDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    // Two captures within one second get distinct names.
    const QString name =
        QStringLiteral("Screenshot %1 %2.png").arg(stamp, id.toString(QUuid::WithoutBraces).left(4));
    const QString path = m_dragFolder->filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(item.png) != item.png.size() || !file.commit())
        return {};
    m_dragFiles.insert(id, path);
    return path;
}
