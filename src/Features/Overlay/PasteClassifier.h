#pragma once

class QMimeData;
class QString;
struct PasteboardSnapshot;

// Decides whether a paste is a picture, to be turned into text by text recognition, rather than
// text for the editor.
namespace PasteClassifier {

// True when the clipboard contents hold an image, image data of any image type, a location (any
// URL) of a picture file, or text offered together with an image-like type. A snapshot that the
// clipboard's owner did not answer holds nothing.
bool holdsPicture(const PasteboardSnapshot& contents);
bool holdsPicture(const QMimeData* mimeData);

// True for the extensions of picture files, compared without case.
bool isPictureFileName(const QString& fileName);

} // namespace PasteClassifier
