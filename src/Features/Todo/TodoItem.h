#pragma once

#include "Platform/Timestamp.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One task of the to-do list. isChecked is the tick shown on an open task; isDone puts the task
// in the Done list. createdAt orders the Done list and picks its day group.
struct TodoItem {
    QUuid id;
    QString text;
    bool isDone = false;
    bool isChecked = false;
    Timestamp createdAt;

    bool operator==(const TodoItem&) const = default;

    // The five members of an object in "todos.json".
    QJsonObject toJson() const;
    // Needs all five members with their types; anything else gives nothing.
    static std::optional<TodoItem> fromJson(const QJsonObject& object);
    // The older four-member form ("id", "text", "isDone", "createdAt"): the tick follows isDone,
    // and an "isChecked" member, if any, is ignored.
    static std::optional<TodoItem> fromLegacyJson(const QJsonObject& object);
};

Q_DECLARE_METATYPE(TodoItem)
