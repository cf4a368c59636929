/*
 * Writes a task as a JSON object under five fixed keys and reads it back. fromJson checks only
 * isChecked and leaves the other four members to fromLegacyJson, then replaces the tick that
 * fromLegacyJson derived from isDone. An object that fails either check gives nothing.
 */
#include "Features/Todo/TodoItem.h"

#include "Platform/JsonFile.h"

namespace {
const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kIsDone = QStringLiteral("isDone");
const QString kIsChecked = QStringLiteral("isChecked");
const QString kCreatedAt = QStringLiteral("createdAt");
} // namespace

QJsonObject TodoItem::toJson() const {
    return QJsonObject{
        {kId, JsonFile::uuidString(id)},
        {kText, text},
        {kIsDone, isDone},
        {kIsChecked, isChecked},
        {kCreatedAt, JsonFile::timestampValue(createdAt)},
    };
}

std::optional<TodoItem> TodoItem::fromJson(const QJsonObject& object) {
    const QJsonValue checked = object.value(kIsChecked);
    if (!checked.isBool())
        return std::nullopt;
    std::optional<TodoItem> item = fromLegacyJson(object);
    if (item)
        item->isChecked = checked.toBool();
    return item;
}

std::optional<TodoItem> TodoItem::fromLegacyJson(const QJsonObject& object) {
    const std::optional<QUuid> id = JsonFile::parseUuid(object.value(kId));
    const QJsonValue text = object.value(kText);
    const QJsonValue done = object.value(kIsDone);
    const std::optional<Timestamp> createdAt = JsonFile::parseTimestamp(object.value(kCreatedAt));
    // A member that is absent or of the wrong type rejects the whole task; no default is filled
    // in.
    if (!id || !text.isString() || !done.isBool() || !createdAt)
        return std::nullopt;
    TodoItem item;
    item.id = *id;
    item.text = text.toString();
    item.isDone = done.toBool();
    // The older form has no tick of its own, so a done task reads as ticked and an open one as
    // unticked.
    item.isChecked = item.isDone;
    item.createdAt = *createdAt;
    return item;
}
