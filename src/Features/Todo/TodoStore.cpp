#include "Features/Todo/TodoStore.h"

#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/FileWatch.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StorageNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

// A burst of changes another program makes to the file is looked at once it settled.
constexpr int kOutsideChangeSettleMs = 500;

// Task by task: one task that does not decode costs only itself. A task in the older form (no
// "isChecked") loses nothing; one whose values are of the wrong type, or that is no task at all,
// is counted, so the original file can be kept before it is rewritten.
struct DecodedTasks {
    QList<TodoItem> items;
    int damaged = 0;    // read with the tick following isDone: its own "isChecked" was unusable
    int unreadable = 0; // left out
};

DecodedTasks decodeTasks(const QJsonArray& array) {
    DecodedTasks result;
    result.items.reserve(array.size());
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (std::optional<TodoItem> item = value.isObject() ? TodoItem::fromJson(object) : std::nullopt) {
            result.items.append(*std::move(item));
        } else if (std::optional<TodoItem> legacy =
                       value.isObject() ? TodoItem::fromLegacyJson(object) : std::nullopt) {
            if (object.contains(QStringLiteral("isChecked")))
                ++result.damaged;
            result.items.append(*std::move(legacy));
        } else {
            ++result.unreadable;
        }
    }
    return result;
}

} // namespace

TodoStore::TodoStore(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_clock(dependencies.clock),
      m_fallbackPath(dependencies.fallbackPath.isEmpty() ? defaultFallbackPath() : dependencies.fallbackPath),
      m_deferredSave(m_clock.createTimer()) {
    JsonFile file(dependencies.filePath.isEmpty() ? defaultFilePath() : dependencies.filePath);
    if (QFileInfo(m_fallbackPath).absoluteFilePath() == QFileInfo(file.path()).absoluteFilePath())
        m_fallbackPath.clear();
    PrivateFiles::makeFolder(QFileInfo(file.path()).absolutePath());
    const bool tookBack = load(file);
    m_writer = std::make_unique<JsonFileWriter>(std::move(file));
    m_writer->setFallbackPath(m_fallbackPath);
    m_writer->setTellsEachFailure(true);
    // Decoded on the writer's thread, merged on the store's.
    m_writer->setOutsideChangeHandler([this](const QByteArray& bytes, const FileIdentity& version) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const DecodedTasks decoded = decodeTasks(document.array());
        const bool damaged = !document.isArray() || decoded.unreadable > 0 || decoded.damaged > 0;
        QMetaObject::invokeMethod(
            this,
            [this, items = decoded.items, damaged, version] { takeOutsideChange(items, damaged, version); },
            Qt::QueuedConnection);
    });
    connect(m_deferredSave.get(), &Timer::timeout, this, [this] { writeLater(); });
    m_watch = std::make_unique<FileWatch>(m_clock, kOutsideChangeSettleMs);
    m_watch->watch(m_writer->path());
    connect(m_watch.get(), &FileWatch::changed, this, [this] { m_writer->check(); });
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &TodoStore::waitUntilWritten);
    // What came back from the fallback copy is written where it belongs at once.
    if (tookBack)
        writeLater();
}

TodoStore::~TodoStore() {
    m_watch.reset();
    // The writer finishes what waits; another program's version found meanwhile goes unmerged,
    // and the list to the fallback copy, which the next start takes back.
    m_writer->setOutsideChangeHandler({});
}

QString TodoStore::defaultFilePath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("todos.json"));
}

QString TodoStore::defaultFallbackPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("todos.json"));
}

QList<TodoItem> TodoStore::todos() const {
    QList<TodoItem> open;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(open),
                 [](const TodoItem& item) { return !item.isDone; });
    return open;
}

QList<TodoItem> TodoStore::done() const {
    QList<TodoItem> finished;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(finished),
                 [](const TodoItem& item) { return item.isDone; });
    std::stable_sort(finished.begin(), finished.end(),
                     [](const TodoItem& a, const TodoItem& b) { return a.createdAt > b.createdAt; });
    return finished;
}

QList<TodoStore::DoneGroup> TodoStore::doneGroupedByDate() const {
    const QDate today = m_clock.now().toLocalDateTime().date();
    QList<DoneGroup> groups;
    // done() runs newest first, so each day's tasks come together: the local day is worked out
    // once per day, not once per task.
    Timestamp dayStart;
    Timestamp nextDayStart;
    for (const TodoItem& item : done()) {
        if (groups.isEmpty() || item.createdAt < dayStart || !(item.createdAt < nextDayStart)) {
            const QDate day = item.createdAt.toLocalDateTime().date();
            dayStart = Timestamp::fromDateTime(day.startOfDay());
            nextDayStart = Timestamp::fromDateTime(day.addDays(1).startOfDay());
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&day](const DoneGroup& candidate) { return candidate.day == day; });
            if (group == groups.end())
                groups.append(DoneGroup{day, dayLabel(day, today), {}});
            else
                std::rotate(group, group + 1, groups.end()); // the day's group is the last one again
        }
        groups.last().items.append(item);
    }
    // Newest day first by the date itself; tasks keep their order from done().
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DoneGroup& a, const DoneGroup& b) { return a.day > b.day; });
    return groups;
}

QString TodoStore::dayLabel(const QDate& day, const QDate& today) {
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return QLocale().toString(day, QStringLiteral("dddd, MMM d"));
}

QString TodoStore::keptText(const QString& text) {
    QString kept = text.trimmed();
    if (kept.size() <= longestText)
        return kept;
    // Never half of a character made of two code units.
    const qsizetype end = kept.at(longestText - 1).isHighSurrogate() ? longestText - 1 : longestText;
    kept.truncate(end);
    return kept.trimmed();
}

QUuid TodoStore::add(const QString& text) {
    TodoItem item;
    item.id = QUuid::createUuid();
    remember(item.id);
    item.text = keptText(text);
    item.createdAt = m_clock.now();
    m_items.append(item);
    commitChange();
    return item.id;
}

void TodoStore::update(const QUuid& id, const QString& text) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    remember(id);
    m_items[index].text = keptText(text);
    commitChange();
}

void TodoStore::toggleCheck(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    remember(id);
    m_items[index].isChecked = !m_items[index].isChecked;
    commitChange();
}

void TodoStore::moveToDone(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    remember(id);
    m_items[index].isDone = true;
    m_items[index].isChecked = true;
    commitChange();
}

void TodoStore::moveBack(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    remember(id);
    m_items[index].isDone = false;
    commitChange();
}

void TodoStore::remove(const QUuid& id) {
    if (indexOf(id) >= 0)
        remember(id);
    m_items.removeIf([&id](const TodoItem& item) { return item.id == id; });
    commitChange();
}

void TodoStore::move(const QList<int>& fromOffsets, int toOffset) {
    const QList<TodoItem> open = todos();
    QList<bool> moving(open.size(), false);
    for (int offset : fromOffsets) {
        if (offset >= 0 && offset < open.size())
            moving[offset] = true;
    }
    const int destination = std::clamp(toOffset, 0, int(open.size()));

    QList<TodoItem> reordered;
    reordered.reserve(m_items.size());
    for (int i = 0; i < destination; ++i) {
        if (!moving[i])
            reordered.append(open[i]);
    }
    for (int i = 0; i < open.size(); ++i) {
        if (moving[i])
            reordered.append(open[i]);
    }
    for (int i = destination; i < open.size(); ++i) {
        if (!moving[i])
            reordered.append(open[i]);
    }
    reordered.append(done());
    m_items = std::move(reordered);
    commitChange();
}

bool TodoStore::save() {
    writeLater();
    return m_writer->waitUntilWritten();
}

void TodoStore::waitUntilWritten() {
    m_writer->waitUntilWritten();
}

void TodoStore::finishWritingAtExit() {
    m_writer->finishAtExit();
}

QByteArray TodoStore::encode(const QList<TodoItem>& items) {
    QJsonArray array;
    for (const TodoItem& item : items)
        array.append(item.toJson());
    return JsonFile::encodeCompact(array);
}

void TodoStore::writeLater(std::optional<FileIdentity> accepting) {
    // The copy shares the list until the next edit changes it; the writer encodes it on its thread.
    m_writer->write([items = m_items] { return encode(items); }, m_clock.now(), accepting);
}

void TodoStore::remember(const QUuid& id) {
    const quint64 written = m_writer->writtenSequence();
    const auto found = m_base.constFind(id);
    if (found != m_base.cend() && found->sequence > written) {
        // Changed already since the file was written: the file's version is kept, and this one
        // joins the versions seen.
        if (const int index = indexOf(id); index >= 0 && !m_seen[id].contains(m_items.at(index)))
            m_seen[id].append(m_items.at(index));
        return;
    }
    if (m_base.size() > 256)
        m_base.removeIf([written](const auto& entry) { return entry.value().sequence <= written; });
    const int index = indexOf(id);
    m_base.insert(id, Remembered{index >= 0 ? std::optional<TodoItem>(m_items.at(index)) : std::nullopt,
                                 m_writer->lastSequence() + 1});
    if (index >= 0) {
        QList<TodoItem>& versions = m_seen[id];
        if (!versions.contains(m_items.at(index))) {
            if (versions.size() >= 16)
                versions.removeFirst();
            versions.append(m_items.at(index));
        }
    }
}

void TodoStore::takeOutsideChange(const QList<TodoItem>& theirs, bool damaged, const FileIdentity& version) {
    // What the other program's version cannot give whole is kept aside before the file is written.
    if (damaged)
        m_writer->markUndecodable();
    // The tasks changed here since the file was last written, as it held them: the merge's base.
    const quint64 written = m_writer->writtenSequence();
    TaskMerge::Base base;
    for (auto at = m_base.cbegin(); at != m_base.cend(); ++at) {
        if (at->sequence <= written)
            continue;
        if (at->item)
            base.before.insert(at.key(), *at->item);
        else
            base.created.insert(at.key());
    }
    base.seen = m_seen;
    const TaskMerge::Result merged = TaskMerge::merge(m_items, base, theirs);
    const TaskMerge::Applied applied = TaskMerge::apply(&m_items, merged);
    const int added = merged.added;
    const int changed = merged.changed;
    const int conflicts = merged.conflicts + applied.conflicts;
    const int keptHere = merged.keptHere;
    qCWarning(lcStorage) << filePath() << "was changed by another program; merged" << added << "added,"
                         << changed << "changed," << conflicts << "changed on both sides";
    if (added + changed + conflicts + keptHere == 0 && !damaged) {
        m_writer->accept(version); // the list's very tasks
        return;
    }
    if (added + changed + conflicts > 0)
        Q_EMIT itemsChanged();
    writeLater(version);
    QString message =
        added + changed + conflicts > 0
            ? QStringLiteral(
                  "%1 was changed by another program; its changes were merged (%2 added, %3 changed)")
                  .arg(filePath())
                  .arg(added)
                  .arg(changed)
            : QStringLiteral("%1 was written by another program without %2 of the tasks here, or with older "
                             "versions of them; they are kept and written back")
                  .arg(filePath())
                  .arg(keptHere);
    if (conflicts > 0)
        message += QStringLiteral(". %1 changed here too: the other text is kept as a task of its own")
                       .arg(conflicts == 1 ? QStringLiteral("1 task was")
                                           : QStringLiteral("%1 tasks were").arg(conflicts));
    if (damaged)
        message += QStringLiteral(". The version it wrote could be read only in part and is kept aside");
    if (added + changed + conflicts + keptHere > 0 || damaged)
        StorageNotices::report(QStringLiteral("merged:%1:%2").arg(filePath()).arg(version.modifiedNs),
                               message);
}

bool TodoStore::load(JsonFile& file) {
    QByteArray bytes;
    const bool read = file.read(&bytes) == JsonFile::ReadStatus::Read;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (read && !document.isArray())
        file.markUndecodable();
    const bool usable = read && document.isArray();
    if (usable)
        loadTasks(file, document.array());
    return takeBackFallback(file, usable);
}

bool TodoStore::takeBackFallback(const JsonFile& file, bool fileUsable) {
    if (m_fallbackPath.isEmpty())
        return false;
    JsonFile fallback(m_fallbackPath);
    QByteArray bytes;
    if (fallback.read(&bytes) != JsonFile::ReadStatus::Read)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return false; // nothing to take back; the next write of the file removes it
    const QList<TodoItem> kept = decodeTasks(document.array()).items;
    QSet<QUuid> keptIds;
    for (const TodoItem& item : kept)
        keptIds.insert(item.id);
    QSet<QUuid> fileIds;
    for (const TodoItem& item : std::as_const(m_items))
        fileIds.insert(item.id);
    const std::optional<FileIdentity> fileVersion = file.readIdentity();
    const std::optional<FileIdentity> keptVersion = fallback.readIdentity();
    if (!fileUsable || !fileVersion || (keptVersion && keptVersion->isNewerThan(*fileVersion))) {
        // Written after the file last was: it holds the list as it was last, in its order, and the
        // tasks only the file holds (added there by someone else meanwhile) follow it.
        QList<TodoItem> merged = kept;
        for (const TodoItem& item : std::as_const(m_items)) {
            if (!keptIds.contains(item.id))
                merged.append(item);
        }
        if (merged == m_items)
            return false;
        m_items = std::move(merged);
        qCWarning(lcStorage) << "Took back the to-do list kept in" << m_fallbackPath;
        StorageNotices::report(QStringLiteral("taken back:") + m_fallbackPath,
                               QStringLiteral("The to-do list kept in %1 while %2 could not be saved is back")
                                   .arg(m_fallbackPath, file.path()));
        return true;
    }
    // Older than the file: the file was written after it. A task only it holds is kept in a copy.
    if (!std::any_of(keptIds.cbegin(), keptIds.cend(),
                     [&fileIds](const QUuid& id) { return !fileIds.contains(id); }))
        return false;
    const QString keptAt =
        JsonFile::setAside(m_fallbackPath, QStringLiteral("kept"), m_clock.now().toLocalDateTime());
    if (keptAt.isEmpty())
        return false;
    qCWarning(lcStorage) << "An older copy of the to-do list held other tasks; kept as" << keptAt;
    StorageNotices::report(
        QStringLiteral("kept:") + m_fallbackPath,
        QStringLiteral("An older copy of the to-do list held tasks %1 lacks; it was kept as %2")
            .arg(file.path(), keptAt));
    return false;
}

void TodoStore::loadTasks(JsonFile& file, const QJsonArray& array) {
    DecodedTasks decoded = decodeTasks(array);
    m_items = std::move(decoded.items);
    if (decoded.unreadable > 0)
        file.markPartlyRead(decoded.unreadable == 1
                                ? QStringLiteral("1 task could not be read")
                                : QStringLiteral("%1 tasks could not be read").arg(decoded.unreadable));
    else if (decoded.damaged > 0)
        file.markPartlyRead(QStringLiteral("Some tasks were read without their ticks"));
}

int TodoStore::indexOf(const QUuid& id) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

void TodoStore::commitChange() {
    Q_EMIT itemsChanged();
    writeLater();
    m_deferredSave->start(deferredSaveDelayMs);
}
