#pragma once

#include "Features/Notes/Note.h"

#include <QObject>
#include <QString>

// The one tag filter of the notes page. The recent-notes list reads it and the notes explorer reads
// and writes it, so a tag picked in either list narrows both, and "Clear" in either list clears
// both. It belongs to the overlay that is on screen: a new overlay starts unfiltered.
class TagFilter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag RESET clear NOTIFY tagChanged)

public:
    using QObject::QObject;

    // The tag as it was set (not lower-cased); empty while no filter is active.
    QString tag() const { return m_tag; }
    bool isActive() const { return !m_tag.isEmpty(); }
    void setTag(const QString& tag);
    void clear() { setTag({}); }

    // True when no filter is active, or when one of the note's tags is the filter in lower case.
    // Tags match whole: "work" does not match "workshop".
    bool matches(const Note& note) const;

Q_SIGNALS:
    void tagChanged(const QString& tag);

private:
    QString m_tag;
    QString m_lowerTag;
};
