#pragma once

#include <QRegularExpression>
#include <QString>

// Pictures in note text are markdown image links: "![alt](location)". A link never spans lines, so
// a stray "![" can never swallow the text of the lines that follow it.
namespace PictureLink {

// Group 1 is the alternative text (may be empty), group 2 the location (at least one character).
const QRegularExpression& pattern();

// The link the editor writes for a picture at location.
QString forLocation(const QString& location);

// text without its picture links.
QString removeAll(const QString& text);

} // namespace PictureLink
