#pragma once

#include <QString>
#include <QStringList>

// Turns note text into its tags: the hashtags written in it, lower-cased, without "#",
// de-duplicated and sorted. A hashtag is "#" followed by an ASCII letter or digit and then any ASCII
// letters, digits, hyphens and underscores. Hashtags inside a web address ("http://" or "https://",
// lower-case scheme, up to the next whitespace) and hashtags written as "\#" are not tags.
namespace TagExtractor {

QStringList extractTags(const QString& text);

} // namespace TagExtractor
