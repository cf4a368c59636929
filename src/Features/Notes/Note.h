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

Q_DECLARE_METATYPE(Note)
