#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the note viewer shows of a note text, worked out without a screen: the compact form's
// title and preview, the full form's text and the live links in it. Picture links are left out
// of everything; the text is never read as markup.
class NoteViewerModel {
public:
    struct Link {
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;
        bool operator==(const Link&) const = default;
    };

    // Lines split at every line break character on its own (LF, CR, NEL, LS, PS).
    static QStringList lines(const QString& text);
    // Runs of consecutive non-blank lines, each line as written.
    static QList<QStringList> paragraphs(const QString& text);
    // The first line of the first paragraph without picture links, trimmed; may be empty.
    static QString title(const QString& text);
    // Every line but the first, joined by single spaces, without picture links, trimmed.
    static QString preview(const QString& text);
    // The whole text without picture links, trimmed.
    static QString fullText(const QString& text);
    // Web addresses in text ("http://", "https://" or "www."), in order, none overlapping another.
    // "www." addresses link to "https://" in front of them.
    static QList<Link> links(const QString& text);
};
