#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextCursor>

// A long text put into a document a piece per turn of the event loop. Qt lays out what is inserted
// at once, and a megabyte of text takes it a second or more: in pieces of about a frame's work the
// interface answers all along. Each piece goes in after the pieces before it; the caret, which was
// where the text goes and is pushed along by each piece, stays after them, and what is typed
// meanwhile goes in after the whole text, as after an instant paste. The pieces, with the selection
// the text replaces, make one undo step unless another edit came between them.
//
// Undone while it goes in, the insertion rests; redone, it goes on; any other change then drops
// what was still to come, the text having been taken back.
class StepwiseInsertion : public QObject {
    Q_OBJECT

public:
    // How long one piece may take, and its length in characters at first and at most.
    static constexpr qint64 pieceBudgetMs = 10;
    static constexpr qsizetype firstPieceLength = 16 * 1024;
    static constexpr qsizetype longestPiece = 256 * 1024;
    static constexpr qsizetype shortestPiece = 2 * 1024;

    // The text as a document holds it: line breaks of every kind are line feeds.
    static QString asDocumentText(QString text);

    // Replaces the cursor's selection at once, then inserts text (as asDocumentText gives it) in
    // format, a piece on each turn of the event loop from the next one on.
    StepwiseInsertion(const QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                      QObject* parent = nullptr);
    ~StepwiseInsertion() override;

    // Whether text is still to go in (not when it rests, undone).
    bool isGoingIn() const { return !m_ended && !m_suspended && m_next < m_text.size(); }
    bool isSuspended() const { return m_suspended; }
    // Whether a piece is being inserted right now: the document's change is this insertion's.
    bool isInsertingPiece() const { return m_insertingPiece; }
    // Where the rest goes in the document, and the rest.
    int position() const { return m_at.position(); }
    QStringView remaining() const { return QStringView(m_text).sliced(m_next); }

    // Whether the document's last undo step is this insertion's own: nothing came between it and
    // the last piece.
    bool ownsLastUndoStep() const;
    // An edit joined to the last piece's undo step as part of it (a picture link the piece brought,
    // shown as the picture), which changed the document's length by lengthChange: the next piece
    // joins that step too.
    void editJoined(int lengthChange);

    // Puts the rest in at once.
    void finish();
    // Drops the rest without a word (the document is given other text).
    void cancel();
    // Called after each change of the document that is not a piece of this insertion.
    void documentChanged(int position, int removed, int added);

Q_SIGNALS:
    // Everything went in, or what was left was dropped.
    void finished();
    // A piece went in.
    void pieceInserted();

private:
    void scheduleNext();
    void insertNext(qsizetype length);
    void end();

    QString m_text;
    qsizetype m_next = 0; // where the rest of m_text starts
    QTextCharFormat m_format;
    QTextCursor m_start;  // where the text goes in
    QTextCursor m_at;     // where the next piece goes
    int m_inserted = 0;   // the document's length that the pieces added
    int m_undoSteps = -1; // the document's undo steps after the last piece, while one may join it
    qsizetype m_pieceLength = firstPieceLength;
    bool m_insertingPiece = false;
    bool m_scheduled = false;
    bool m_suspended = false;
    bool m_ended = false;
};
