#include "Views/Editor/StepwiseInsertion.h"

#include "Views/Editor/SoftLineBreaks.h"

#include <QTextDocument>
#include <QTimer>

#include <algorithm>

QString StepwiseInsertion::asDocumentText(QString text) {
    // A document takes each of these for a line break, and a carriage return with a line feed for
    // one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\r' || unit == QChar::ParagraphSeparator || unit == 0xFDD0 || unit == 0xFDD1)
            c = u'\n';
    }
    return text;
}

StepwiseInsertion::StepwiseInsertion(const QTextCursor& cursor, const QString& text,
                                     const QTextCharFormat& format, QObject* parent)
    : QObject(parent), m_text(asDocumentText(text)), m_format(format) {
    QTextDocument* document = cursor.document();
    QTextCursor replaced = cursor;
    if (replaced.hasSelection()) {
        replaced.beginEditBlock();
        replaced.removeSelectedText();
        replaced.endEditBlock();
        // The first piece joins the removal, so one undo brings the selection back.
        m_undoSteps = document->availableUndoSteps();
    }
    // Text typed where the pieces go follows them: these two stay before it.
    m_start = QTextCursor(document);
    m_start.setPosition(replaced.position());
    m_start.setKeepPositionOnInsert(true);
    m_at = QTextCursor(document);
    m_at.setPosition(replaced.position());
    m_at.setKeepPositionOnInsert(true);
    scheduleNext();
}

StepwiseInsertion::~StepwiseInsertion() = default;

void StepwiseInsertion::scheduleNext() {
    if (m_scheduled || m_ended)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (m_ended || m_suspended)
            return;
        QElapsedTimer took;
        took.start();
        insertNext(m_pieceLength);
        // The next piece about a budget's work, growing at most twice as long.
        const qint64 ms = std::max<qint64>(1, took.elapsed());
        m_pieceLength = std::clamp(std::min(m_pieceLength * 2, m_pieceLength * pieceBudgetMs / ms),
                                   shortestPiece, longestPiece);
        Q_EMIT pieceInserted();
        if (m_next >= m_text.size())
            end();
        else
            scheduleNext();
    });
}

void StepwiseInsertion::insertNext(qsizetype length) {
    QTextDocument* document = m_at.document();
    if (!document || m_next >= m_text.size())
        return;
    const QStringView text(m_text);
    qsizetype end = std::min(text.size(), m_next + length);
    bool midLine = false;
    if (end < text.size()) {
        const qsizetype lastBreak = text.lastIndexOf(u'\n', end - 1);
        if (lastBreak >= m_next) {
            // Lines go in whole.
            end = lastBreak + 1;
        } else {
            // The piece lies inside one line: the rest of a line the document shows as one
            // paragraph goes in whole, a longer one is cut where a soft break goes.
            const qsizetype lineBreak = text.indexOf(u'\n', end);
            const QStringView rest = text.sliced(m_next, (lineBreak < 0 ? text.size() : lineBreak) - m_next);
            const qsizetype cut = std::max(length, SoftLineBreaks::pieceLength);
            if (rest.size() <= std::max(cut, SoftLineBreaks::longestParagraph)) {
                end = lineBreak < 0 ? text.size() : lineBreak + 1;
            } else {
                end = m_next + SoftLineBreaks::cutNear(rest, cut);
                midLine = true;
            }
        }
    }
    QTextCursor piece(document);
    piece.setPosition(m_at.position());
    const bool joins = m_undoSteps >= 0 && document->availableUndoSteps() == m_undoSteps &&
                       document->availableRedoSteps() == 0;
    if (joins)
        piece.joinPreviousEditBlock();
    else
        piece.beginEditBlock();
    const int before = document->characterCount();
    m_insertingPiece = true;
    SoftLineBreaks::insertText(piece, text.sliced(m_next, end - m_next), m_format);
    if (midLine)
        SoftLineBreaks::insertBreak(piece, m_format);
    piece.endEditBlock();
    m_insertingPiece = false;
    m_inserted += document->characterCount() - before;
    m_at.setPosition(piece.position());
    m_undoSteps = document->availableUndoSteps();
    m_next = end;
}

bool StepwiseInsertion::ownsLastUndoStep() const {
    const QTextDocument* document = m_at.document();
    return document && m_inserted > 0 && m_undoSteps >= 0 && document->availableUndoSteps() == m_undoSteps &&
           document->availableRedoSteps() == 0;
}

void StepwiseInsertion::editJoined(int lengthChange) {
    m_inserted += lengthChange;
    if (const QTextDocument* document = m_at.document())
        m_undoSteps = document->availableUndoSteps();
}

void StepwiseInsertion::finish() {
    if (m_ended)
        return;
    if (!m_suspended)
        insertNext(m_text.size() - m_next);
    end();
}

void StepwiseInsertion::cancel() {
    m_ended = true;
}

void StepwiseInsertion::documentChanged(int position, int removed, int added) {
    Q_UNUSED(removed);
    if (m_ended)
        return;
    if (m_suspended) {
        // Redone: the pieces are back where they went.
        if (position == m_start.position() && added == m_inserted) {
            m_at.setPosition(m_start.position() + m_inserted);
            m_suspended = false;
            m_undoSteps = m_at.document()->availableUndoSteps();
            scheduleNext();
        } else {
            end();
        }
        return;
    }
    // Undone: the pieces so far are gone.
    if (m_inserted > 0 && m_at.position() == m_start.position())
        m_suspended = true;
}

void StepwiseInsertion::end() {
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT finished();
}
