/*
 * Stores the tag and its lower-cased copy once, so each matches() call compares whole tags without
 * recasing.
 */
#include "Features/Overlay/Notes/TagFilter.h"

void TagFilter::setTag(const QString& tag) {
    if (tag == m_tag)
        return;
    m_tag = tag;
    m_lowerTag = tag.toLower();
    Q_EMIT tagChanged(m_tag);
}

bool TagFilter::matches(const Note& note) const {
    return m_tag.isEmpty() || note.tags.contains(m_lowerTag);
}
