#pragma once

#include <functional>

#include "Views/Editor/MarkdownPictureCodec.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Editor/PictureLoader.h"

#include <QColor>
#include <QString>
#include <QWidget>

class EditorTextView;
class NotificationCenter;
class StepwiseInsertion;
class Pasteboard;
class QTextEdit;

// The note editor of the overlay: a scrolling text view over the draft text, in which markdown
// picture links are shown as the pictures. The text it gives back is exactly the text it was
// given plus the user's edits; a picture link the user types or pastes is shown as its picture
// on a line of its own, and pictures already shown stay. A long paste is the editor's text at
// once, while the view takes it in a piece per frame.
//
// It observes "scrollTextEditorToEnd" (caret to the end, scrolled into view), which the voice page
// posts when it hands its text over.
class RichTextEditor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)

public:
    explicit RichTextEditor(QWidget* parent = nullptr);
    ~RichTextEditor() override;

    // From now on the editor follows its notifications posted on center.
    void observe(NotificationCenter& center);

    QString text() const { return m_text; }
    // Shows text from outside (a new note, an opened note, dictation). The caret keeps its
    // distance from the end. Does nothing when text is what the editor already holds.
    void setText(const QString& text);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal pixelSize);
    QString placeholderText() const;
    void setPlaceholderText(const QString& text);

    // Clipboard pastes are read through pasteboard, so that the interface never waits on the
    // clipboard's owner (see EditorTextView).
    void setPasteboard(Pasteboard* pasteboard);

    // The text view, which takes the keyboard focus for the editor.
    QTextEdit* textView() const;

    // What the context menu's Paste does instead of reading the clipboard itself (see
    // EditorTextView::setPaste).
    void setPaste(std::function<void()> paste);

    // Puts the caret at the end of the text and scrolls it into view.
    void scrollToEnd();
    // Inserts a picture link at the caret, on a line of its own, as the user would.
    void insertPictureLink(const QString& link);

Q_SIGNALS:
    // Every change of text, from setText() or from the user.
    void textChanged(const QString& text);
    // Changes made in the editor (typing, paste, drop, undo, an inserted picture): the ones the
    // draft must take over.
    void textEdited(const QString& text);
    // The user began editing after the editor got the focus.
    void editingBegan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const QString& text);
    void applyStyle();
    QTextBlockFormat blockFormat() const;
    void handleContentsChange(int position, int removed, int added);
    void convertPendingLinks();
    void takeEditedText();
    // The document's text as markdown, with the part of a long paste still to go in.
    QString documentText() const;
    void insertInSteps(const QString& text);
    void endSteps();
    void scrollCaretIntoViewLater();

    EditorTextView* m_view = nullptr;
    PictureLoader m_pictures;
    MarkdownPictureCodec m_codec{m_pictures};
    QString m_text;
    QColor m_textColor = Qt::white;
    qreal m_fontSize = NoteTypography::baseFontSize;
    bool m_updating = false;
    bool m_editingBegan = false;
    bool m_conversionPending = false;
    StepwiseInsertion* m_steps = nullptr; // a long paste going in
    int m_pendingFrom = 0;
    int m_pendingTo = 0;
};
