#include "Views/Editor/EditorTextView.h"

#include "Views/Editor/MarkdownPictureCodec.h"
#include "Views/Editor/SoftLineBreaks.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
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
    // At the start of a piece of a long line the caret would take the soft break's mark into what
    // is typed next, and a line break typed there would be soft too.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!textCursor().hasSelection() && currentCharFormat().hasProperty(SoftLineBreaks::property))
            setCurrentCharFormat(SoftLineBreaks::withoutMark(currentCharFormat()));
    });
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
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    SoftLineBreaks::insertText(cursor, source->text(), SoftLineBreaks::withoutMark(cursor.charFormat()));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool EditorTextView::deleteAcrossSoftBreak(QKeyEvent* event) {
    // A soft break is no character of the note: Backspace and Delete next to one take the
    // character on its other side.
    const bool backward = event->key() == Qt::Key_Backspace;
    const bool forward = event->key() == Qt::Key_Delete;
    if ((!backward && !forward) || event->modifiers() != Qt::NoModifier ||
        !SoftLineBreaks::mayHold(*document()))
        return false;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    if (backward && cursor.atBlockStart() && SoftLineBreaks::before(cursor.block())) {
        cursor.movePosition(QTextCursor::PreviousCharacter);
        if (cursor.atBlockStart())
            return false;
        cursor.deletePreviousChar();
    } else if (forward && cursor.atBlockEnd() && SoftLineBreaks::before(cursor.block().next())) {
        cursor.movePosition(QTextCursor::NextCharacter);
        if (cursor.atBlockEnd())
            return false;
        cursor.deleteChar();
    } else {
        return false;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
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
        QTextCursor cursor = textCursor();
        cursor.insertBlock(cursor.blockFormat(), SoftLineBreaks::withoutMark(cursor.charFormat()));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if (deleteAcrossSoftBreak(event))
        return;
    QTextEdit::keyPressEvent(event);
}
