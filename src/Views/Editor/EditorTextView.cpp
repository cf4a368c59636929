#include "Views/Editor/EditorTextView.h"

#include "Views/Editor/MarkdownPictureCodec.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

bool holdsLocalFiles(const QMimeData* source) {
    if (!source->hasUrls())
        return false;
    const QList<QUrl> urls = source->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

EditorTextView::EditorTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(false);
}

bool EditorTextView::canInsertFromMimeData(const QMimeData* source) const {
    // Pictures and files go to text recognition, which the overlay around the editor handles.
    if (source->hasImage() || holdsLocalFiles(source))
        return false;
    return source->hasText();
}

void EditorTextView::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source))
        return;
    textCursor().insertText(source->text());
    ensureCursorVisible();
}

QMimeData* EditorTextView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(MarkdownPictureCodec::extract(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void EditorTextView::keyPressEvent(QKeyEvent* event) {
    // Shift+Return would insert a line separator, which is no line feed in the note text.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
