#pragma once

#include <QList>
#include <QString>

class ShortcutStore;

// One row of the reference list: the keys as the badge shows them, and what they do.
struct ShortcutBadgeRow {
    QString keys;
    QString description;
    bool operator==(const ShortcutBadgeRow&) const = default;
};

struct ShortcutReferenceSection {
    QString title;
    QList<ShortcutBadgeRow> rows;
};

// What every key of the overlay does, as listed below the shortcut recorders. The rows of a global
// shortcut show its current keys (an em dash when it has none); the other rows are fixed.
namespace ShortcutReference {

QList<ShortcutReferenceSection> sections(const ShortcutStore& store);

} // namespace ShortcutReference
