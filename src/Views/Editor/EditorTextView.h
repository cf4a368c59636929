#pragma once

#include "Platform/Pasteboard.h"

#include <QPointer>
#include <QTextEdit>

#include <functional>

class QMenu;

// The text view inside the rich-text editor. Everything that comes in through the clipboard or a
// drop is taken as plain text (never HTML), pictures and local files dropped on it are left to the
// view around it, and a copy carries picture links rather than the pictures themselves. A paste
// that reaches it is a text paste: in the overlay the paste keys and the context menu's Paste are
// the overlay's, which reads the clipboard once and hands what it read here (pasteFrom) unless it
// goes to text recognition.
//
// A paste never holds up the interface: another program's clipboard text is fetched on the
// pasteboard's own thread and inserted when it arrives, and a text longer than largestPaste, which
// the editor could not lay out within a frame or two, is not pasted: the panel says so instead.
class EditorTextView : public QTextEdit {
    Q_OBJECT
public:
    // About 128 KB of text, which goes in within a few frames on a busy machine.
    static constexpr qsizetype largestPaste = 128 * 1024;

    explicit EditorTextView(QWidget* parent = nullptr);

    // Where clipboard pastes are read from, without waiting on the clipboard's owner; without one
    // the toolkit's clipboard is read at once.
    void setPasteboard(Pasteboard* pasteboard) { m_pasteboard = pasteboard; }
    // Whether a paste is waiting for the clipboard's text.
    bool isPasteInFlight() const { return m_pasteInFlight; }
    // Inserts the text of a clipboard read at the caret, or says why nothing was pasted.
    void pasteFrom(const PasteboardSnapshot& snapshot);
    // What the context menu's Paste does instead of reading the clipboard itself (the overlay reads
    // it once and hands a picture alone to text recognition, text to pasteFrom).
    void setPaste(std::function<void()> paste) { m_paste = std::move(paste); }
    // The context menu as it would open at this point of the view (the caller owns it).
    QMenu* contextMenuAt(const QPoint& position);

Q_SIGNALS:
    // A paste was not made: its text was too large (bytes: its size in UTF-8), or the clipboard's
    // owner did not hand it over.
    void pasteRefused(qint64 bytes);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The clipboard's own data, which only the pasteboard reads.
    bool holdsTheClipboard(const QMimeData* source) const;
    bool deleteAcrossSoftBreak(QKeyEvent* event);
    // Inserts text at the caret as one undo step, or refuses it when it is too large.
    void insertPlainText(const QString& text);
    // Tells the user that a text of this many bytes was not pasted.
    void refusePaste(qint64 bytes);

    QPointer<Pasteboard> m_pasteboard;
    bool m_pasteInFlight = false;

    std::function<void()> m_paste;
};
