#pragma once

#include "Views/Editor/PictureLoader.h"

#include <QHash>
#include <QString>
#include <QTextBlockFormat>
#include <QTextImageFormat>

class QTextBlock;
class QTextDocument;

// Converts between note text (plain text in which pictures are markdown image links) and the
// document the editor shows (the same text, each picture link replaced by its picture). Each
// picture carries the link it came from, so extracting gives back exactly the text that was
// rendered: no line breaks are added around pictures and the alternative text is kept.
//
// Text only ever enters the document as plain text; nothing in a note is read as HTML.
class MarkdownPictureCodec {
public:
    explicit MarkdownPictureCodec(PictureLoader& loader) : m_loader(loader) {}

    // Character format properties of a picture: the link as written and its location.
    static constexpr int linkProperty = QTextFormat::UserProperty + 0x100;
    static constexpr int locationProperty = QTextFormat::UserProperty + 0x101;

    // Replaces the whole content of document by text, each picture link shown as its picture.
    // Every paragraph gets blockFormat.
    void render(QTextDocument& document, const QString& text, const QTextBlockFormat& blockFormat = {});

    // Turns the complete picture links on the lines touched by [from, to] into pictures, in place,
    // keeping the pictures already shown. A new picture that shares its line with text is given a
    // line of its own. Returns how many links were converted.
    int convertLinks(QTextDocument& document, int from, int to);

    // Inserts link at position on a line of its own, shown as a picture when it is one, and
    // returns the position at the start of the line after it.
    int insertLink(QTextDocument& document, int position, const QString& link);

    // The note text of the whole document, or of the characters in [from, to).
    static QString extract(const QTextDocument& document);
    static QString extract(const QTextDocument& document, int from, int to);

    static bool isPicture(const QTextFormat& format);
    static QString locationOf(const QTextFormat& format);

private:
    QTextImageFormat pictureFormat(QTextDocument& document, const QString& link, const QString& location);
    int convertLinksInBlock(QTextDocument& document, const QTextBlock& block);

    PictureLoader& m_loader;
    QHash<QString, QString> m_resourceNames; // location -> document resource name
};
