#pragma once

#include "Platform/Timestamp.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One note. A note is live while deletedAt is empty and in the recycle bin once it is set.
struct Note {
    QUuid id;
    QString text;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;
    bool pinned = false;
    std::optional<Timestamp> deletedAt;
    QStringList tags; // lower-case hashtags without "#", de-duplicated and sorted

    bool isLive() const { return !deletedAt.has_value(); }
    // The date of the last edit: updatedAt when present, else createdAt.
    Timestamp lastEdited() const { return updatedAt.value_or(createdAt); }

    bool operator==(const Note&) const = default;
};

// Every member moves as plain bytes, so a long list grows in place (a realloc) instead of moving its
// notes one by one: the first note added after loading 100,000 notes would otherwise stall a commit.
Q_DECLARE_TYPEINFO(Note, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Note)
