#include "Views/Editor/EditorTextView.h"

#include "Views/Editor/MarkdownPictureCodec.h"

#include <QDragEnterEvent>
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

// Pictures and files dropped on the editor go to text recognition, which the overlay around the
// editor handles.
bool isLeftToTheOverlay(const QMimeData* source) {
    return source && (source->hasImage() || holdsLocalFiles(source));
}

} // namespace

EditorTextView::EditorTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(false);
}

bool EditorTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void EditorTextView::dragEnterEvent(QDragEnterEvent* event) {
    if (isLeftToTheOverlay(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void EditorTextView::dragMoveEvent(QDragMoveEvent* event) {
    if (isLeftToTheOverlay(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void EditorTextView::dropEvent(QDropEvent* event) {
    if (isLeftToTheOverlay(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dropEvent(event);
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
