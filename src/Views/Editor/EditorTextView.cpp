#include "Views/Editor/EditorTextView.h"

#include "Platform/Pasteboard.h"
#include "Platform/StorageNotices.h"
#include "Views/Editor/MarkdownPictureCodec.h"
#include "Views/Editor/SoftLineBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

Q_LOGGING_CATEGORY(lcEditor, "com.brimwell.app.Editor")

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

    // After each edit the text layout asks for everything from the edited paragraph to the bottom
    // of the view to be painted again, however short the text. In the panel's see-through window
    // that paints the glass and the card under the whole view on every key: slow enough that
    // text typed by a tool (which remaps a key for each character) went missing. Below the
    // text, as it was and as it is, nothing changed.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    disconnect(layout, &QAbstractTextDocumentLayout::update, nullptr, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::update, this, &EditorTextView::repaintDocumentArea);
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { m_paintedHeight = std::max(m_paintedHeight, size.height()); });
}

void EditorTextView::repaintDocumentArea(const QRectF& area) {
    const qreal height = document()->documentLayout()->documentSize().height();
    const qreal tallest = std::max(height, m_paintedHeight);
    m_paintedHeight = height;
    // The hint shown over an empty view may reach below the text.
    if (area.isNull() || !placeholderText().isEmpty()) {
        viewport()->update();
        return;
    }
    QRectF changed = area;
    // A pixel of slack for the antialiased edge of the last line.
    changed.setBottom(std::min(changed.bottom(), tallest + 1));
    const int x = isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                                  : horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    const QRect visible = changed.intersected(QRectF(x, y, viewport()->width(), viewport()->height())).toAlignedRect();
    if (visible.isEmpty())
        return;
    viewport()->update(visible.translated(-x, -y));
}

bool EditorTextView::holdsTheClipboard(const QMimeData* source) const {
    // Comparing the pointer asks the display server who owns the clipboard, never the owner.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return m_pasteboard && clipboard && source == clipboard->mimeData(QClipboard::Clipboard);
}

bool EditorTextView::canInsertFromMimeData(const QMimeData* source) const {
    // The clipboard's formats would be asked of its owner (the context menu asks before it opens,
    // to enable Paste): a paste of it is offered without asking, and what it brings is known
    // once it was read.
    return holdsTheClipboard(source) || source->hasText();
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

QMenu* EditorTextView::contextMenuAt(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    if (!m_paste)
        return menu;
    // Paste does what the view around it makes of a paste, and starts no read of its own here.
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        action->disconnect();
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this] {
            if (m_paste && !isReadOnly())
                m_paste();
        });
    }
    return menu;
}

void EditorTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenuAt(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void EditorTextView::insertFromMimeData(const QMimeData* source) {
    if (!source)
        return;
    if (holdsTheClipboard(source)) {
        // Reading another program's text here would wait for all of it (seconds for tens of
        // megabytes): the pasteboard's thread reads it and the text goes in when it has come.
        if (isPasteInFlight())
            return;
        m_pasteInFlight = true;
        m_pasteboard->read(Pasteboard::Content::Text, this, [this](const PasteboardSnapshot& snapshot) {
            m_pasteInFlight = false;
            pasteFrom(snapshot);
        });
        return;
    }
    if (!canInsertFromMimeData(source))
        return;
    insertPlainText(source->text());
}

void EditorTextView::pasteFrom(const PasteboardSnapshot& snapshot) {
    if (isReadOnly())
        return;
    if (!snapshot.answered) {
        // A text of many megabytes may take longer to come than the owner is given: its size
        // was announced first.
        if (snapshot.textSize > largestPaste) {
            refusePaste(snapshot.textSize);
            return;
        }
        StorageNotices::report(QStringLiteral("paste-unanswered:%1").arg(snapshot.changeCount),
                               QStringLiteral("Nothing was pasted: the program that holds the clipboard "
                                              "did not hand its text over in time"));
        Q_EMIT pasteRefused(0);
        return;
    }
    if (!snapshot.text || snapshot.text->isEmpty()) {
        // A text too large to be read at all comes with its size only.
        if (snapshot.textSize > largestPaste)
            refusePaste(snapshot.textSize);
        return;
    }
    if (snapshot.text->size() > largestPaste && snapshot.textSize >= 0)
        refusePaste(snapshot.textSize);
    else
        insertPlainText(*snapshot.text);
}

void EditorTextView::insertPlainText(const QString& text) {
    if (text.size() > largestPaste) {
        refusePaste(QStringView(text).toUtf8().size());
        return;
    }
    if (text.size() > largestInstantPaste && m_insertInSteps) {
        m_insertInSteps(text);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    SoftLineBreaks::insertText(cursor, text, SoftLineBreaks::withoutMark(cursor.charFormat()));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void EditorTextView::refusePaste(qint64 bytes) {
    static int refused = 0;
    // One unit for both sizes. A text this long is far over what the clipboard history keeps of a
    // text too, so the one notice tells what became of it there (it replaces the history's own).
    const auto megabytes = [](qint64 count) {
        return QLocale::c().formattedDataSize(count, 0, QLocale::DataSizeSIFormat);
    };
    const QString message =
        QStringLiteral("The copied text (%1) was not pasted: a note takes up to %2 of text "
                       "at once. It is still on the clipboard, but too large for the "
                       "clipboard history")
            .arg(megabytes(bytes), megabytes(largestPaste));
    qCInfo(lcEditor).noquote() << message;
    StorageNotices::report(QStringLiteral("paste-too-large:%1").arg(++refused), message,
                           StorageNotices::copiedText(bytes, false));
    Q_EMIT pasteRefused(bytes);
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
