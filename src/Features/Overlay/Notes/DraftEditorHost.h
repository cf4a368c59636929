#pragma once

#include <QPointer>
#include <QWidget>

class DraftController;
class NotificationCenter;
class QLabel;
class ReadingIndicator;
class RichTextEditor;
class QToolButton;

// The editor card of the notes page: the editor bound to the note store's draft, the placeholder
// under it while the draft is empty and no input method composes in it, the copy button in the
// top-right corner, and while a picture is read into the note, the sign of it where its text will
// go.
class DraftEditorHost : public QWidget {
    Q_OBJECT
public:
    // The card is as wide as the panel allows (it follows the panel down to its narrowest) and at
    // least this high.
    static constexpr int minimumCardHeight = 220;

    DraftEditorHost(DraftController& draft, NotificationCenter& center, bool darkScheme,
                    QWidget* parent = nullptr);

    RichTextEditor* editor() const { return m_editor; }
    // The widget that takes the keyboard for the editor.
    QWidget* editorWidget() const;

    // Shows or hides the sign that a picture is being read into the note: on the line below the
    // note's last (the first line of an empty note, in place of the placeholder).
    void setReading(bool reading);
    // The sign, while shown; null otherwise.
    QWidget* readingIndicator() const;

Q_SIGNALS:
    // The user changed the text in the editor.
    void edited();
    // The copy button put the draft on the clipboard.
    void copied();
    // The user clicked into the editor.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDraft(const QString& text);
    void takeEditorText(const QString& text);
    void updateDraftState(const QString& text);
    void copyDraft();
    void placeReadingIndicator();

    DraftController& m_draft;
    bool m_darkScheme;
    RichTextEditor* m_editor = nullptr;
    QLabel* m_placeholder = nullptr;
    QToolButton* m_copyButton = nullptr;
    ReadingIndicator* m_readingIndicator = nullptr;
    bool m_reading = false;
    bool m_composing = false; // an input method's composition is shown in the editor
};
