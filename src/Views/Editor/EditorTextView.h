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
// pasteboard's own thread and inserted when it arrives; a text longer than largestInstantPaste
// goes in a piece per frame (see StepwiseInsertion) where the editor around offers it, and one
// longer than largestPaste is not pasted: the panel says so instead.
class EditorTextView : public QTextEdit {
    Q_OBJECT
public:
    // Four million characters: a log of several megabytes, which goes in a piece per frame. The
    // editor holds some 30 bytes for each character it shows.
    static constexpr qsizetype largestPaste = 4 * 1024 * 1024;
    // What goes in at once, within a frame or two on a busy machine.
    static constexpr qsizetype largestInstantPaste = 16 * 1024;

    explicit EditorTextView(QWidget* parent = nullptr);

    // Where clipboard pastes are read from, without waiting on the clipboard's owner; without one
    // the toolkit's clipboard is read at once.
    void setPasteboard(Pasteboard* pasteboard) { m_pasteboard = pasteboard; }
    // Whether a paste is waiting for the clipboard's text, or its text is still going in.
    bool isPasteInFlight() const { return m_pasteInFlight || (m_stepsGoingIn && m_stepsGoingIn()); }
    // How a text longer than largestInstantPaste is inserted at the caret, replacing the selection,
    // and whether one is still going in; without these it goes in at once.
    void setStepwiseInsert(std::function<void(const QString&)> insert, std::function<bool()> goingIn) {
        m_insertInSteps = std::move(insert);
        m_stepsGoingIn = std::move(goingIn);
    }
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
    // Paints again what an edit changed: the text layout's area, cut at the bottom of the text.
    void repaintDocumentArea(const QRectF& area);

    QPointer<Pasteboard> m_pasteboard;
    bool m_pasteInFlight = false;

    std::function<void()> m_paste;
    std::function<void(const QString&)> m_insertInSteps;
    std::function<bool()> m_stepsGoingIn;
    // The tallest the text has been since its area was last painted again.
    qreal m_paintedHeight = 0;
};
