#pragma once

#include "Services/Text/PictureSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;
class QUrl;
struct PasteboardSnapshot;

// How pictures are found in what the clipboard holds or a drop brings: picture data, files named
// by file URLs, or lines of text naming files. Only local files are ever named; nothing is fetched
// from the network. Reading the data is all that happens here; decoding waits for the recognition
// thread.
namespace PicturePaste {

// At most this many lines of pasted text are taken as paths.
inline constexpr int maxPathLines = 16;

// The picture data offered, as encoded bytes (TIFF, else PNG, else JPEG, else any other picture
// type) or an in-process picture; reason names it in the log.
std::optional<PictureSource> pictureData(const QMimeData* mimeData, const QString& reason);

// The local files named by file URLs, in order.
QStringList fileUrlPaths(const QList<QUrl>& urls);
QStringList fileUrlPaths(const QMimeData* mimeData);

// The lines of a text, split at every kind of line break (a carriage return and line feed count as
// one), blank lines left out, the first maxPathLines kept.
QStringList pathLines(const QString& text);

// A line of pasted text as an absolute path: "file://" (any case) followed by a percent-encoded
// path, or a path where a leading "~" means the home folder and a relative path starts from
// currentFolder. Empty when the line gives none.
QString pathFromLine(const QString& line, const QString& homeFolder, const QString& currentFolder);

// The paths named by the lines of a text, whether or not anything exists there.
QStringList textPaths(const QString& text);

// Ctrl+Meta+V: what the clipboard held when it was read is picture data, a file URL, or text naming
// something that exists.
bool hasSupportedPayload(const PasteboardSnapshot& contents);

// What a paste hands to recognition: the picture (also one that could not be decoded or was too
// large to be read, which recognition then reports); else every file URL; else every text line naming
// something that exists. Empty when there is none of these.
QList<PictureSource> picturesToPaste(const PasteboardSnapshot& contents);

// The editor takes a drop holding picture data or a local file.
bool acceptsDrop(const QMimeData* mimeData);

// The one picture of a drop: its picture data, else its first local file.
std::optional<PictureSource> pictureToDrop(const QMimeData* mimeData);

} // namespace PicturePaste
