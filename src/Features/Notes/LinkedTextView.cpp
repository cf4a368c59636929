/*
 * Shows a note's text as selectable plain text with its links, sized by height for width.
 * setContent rebuilds the document from runs that NoteViewerModel::links marks out; clicks arrive
 * through anchorClicked and only web links are opened.
 */
#include "Features/Notes/LinkedTextView.h"

#include "Features/Notes/NoteViewerModel.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>

LinkedTextView::LinkedTextView(QWidget* parent) : QTextBrowser(parent) {
    // With link following off, a click only emits anchorClicked, so the view never navigates its
    // own document.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    viewport()->setAutoFillBackground(false);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, &LinkedTextView::openLink);
}

void LinkedTextView::setContent(const QString& text, const QFont& font, const QColor& color,
                                qreal lineSpacing) {
    m_text = text;
    QTextDocument& doc = *document();
    doc.clear();
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setForeground(color);
    plain.setFont(font);
    QTextCharFormat link = plain;
    link.setForeground(palette().color(QPalette::Link));
    link.setFontUnderline(true);
    link.setAnchor(true);

    // Inserted piece by piece as plain text: nothing in a note is read as markup.
    qsizetype position = 0;
    for (const NoteViewerModel::Link& found : NoteViewerModel::links(text)) {
        // The plain run from the end of the previous link to this one: for "see x.com" with a link
        // at 4 of length 5, "see " goes in plain, then "x.com" as a link.
        cursor.insertText(text.mid(position, found.start - position), plain);
        link.setAnchorHref(found.url.toString(QUrl::FullyEncoded));
        cursor.insertText(text.mid(found.start, found.length), link);
        position = found.start + found.length;
    }
    // Whatever follows the last link, or the whole text when there are none.
    cursor.insertText(text.mid(position), plain);
    updateGeometry();
}

int LinkedTextView::heightForWidth(int width) const {
    QTextDocument* doc = document();
    // This is a const query, so the document's wrap width is set only for the measurement and then
    // put back.
    const qreal saved = doc->textWidth();
    doc->setTextWidth(width);
    const int height = qCeil(doc->size().height());
    doc->setTextWidth(saved);
    return height;
}

QSize LinkedTextView::sizeHint() const {
    // An ideal width of 120.3 gives 122; a long line whose ideal is 900 is capped at 500 and
    // wraps.
    const int width = std::min(preferredMaximumWidth, qCeil(document()->idealWidth()) + 1);
    return QSize(width, heightForWidth(width));
}

void LinkedTextView::openLink(const QUrl& url) {
    // The scheme is lower-cased so "HTTPS" also opens; any other scheme is ignored and emits
    // nothing.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    QDesktopServices::openUrl(url);
    Q_EMIT linkOpened(url);
}
