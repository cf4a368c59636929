#include "Features/Todo/TodoStore.h"

#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

namespace {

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
    : QObject(parent), m_clock(dependencies.clock), m_deferredSave(m_clock.createTimer()) {
    JsonFile file(dependencies.filePath.isEmpty() ? defaultFilePath() : dependencies.filePath);
    PrivateFiles::makeFolder(QFileInfo(file.path()).absolutePath());
    load(file);
    m_writer = std::make_unique<JsonFileWriter>(std::move(file));
    connect(m_deferredSave.get(), &Timer::timeout, this, &TodoStore::writeLater);
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &TodoStore::waitUntilWritten);
}

TodoStore::~TodoStore() = default; // the writer finishes what waits

QString TodoStore::defaultFilePath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("todos.json"));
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
    m_items[index].text = keptText(text);
    commitChange();
}

void TodoStore::toggleCheck(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    m_items[index].isChecked = !m_items[index].isChecked;
    commitChange();
}

void TodoStore::moveToDone(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    m_items[index].isDone = true;
    m_items[index].isChecked = true;
    commitChange();
}

void TodoStore::moveBack(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    m_items[index].isDone = false;
    commitChange();
}

void TodoStore::remove(const QUuid& id) {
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

QByteArray TodoStore::encode(const QList<TodoItem>& items) {
    QJsonArray array;
    for (const TodoItem& item : items)
        array.append(item.toJson());
    return JsonFile::encodeCompact(array);
}

void TodoStore::writeLater() {
    // The copy shares the list until the next edit changes it; the writer encodes it on its thread.
    m_writer->write([items = m_items] { return encode(items); }, m_clock.now());
}

void TodoStore::load(JsonFile& file) {
    QByteArray bytes;
    if (file.read(&bytes) != JsonFile::ReadStatus::Read)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray()) {
        file.markUndecodable();
        return;
    }
    DecodedTasks decoded = decodeTasks(document.array());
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
