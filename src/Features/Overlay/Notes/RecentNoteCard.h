#pragma once

#include "Features/Notes/Note.h"

#include <QWidget>

class NoteViewerView;
class QLabel;
class QVariantAnimation;
class TagPillsView;

// The card of one recent note: its title and a two-line preview, the date (shown only while the
// row is selected or under the pointer, at the end of the title's line, which runs to the card's
// edge while the date is hidden) and the tag pills. It is drawn stronger for the note loaded in
// the editor.
class RecentNoteCard : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal baseFontSize = 13;
    static constexpr int dateFadeMs = 150;

    RecentNoteCard(const Note& note, bool dark, QWidget* parent = nullptr);

    // Shows another state of the note (or another note) in place: only what differs is redone.
    void setNote(const Note& note);

    void setLook(bool edited, bool selected, bool hovered);
    bool isEdited() const { return m_edited; }
    bool isHighlighted() const { return m_selected || m_hovered; }

    NoteViewerView* viewer() const { return m_viewer; }
    QLabel* dateLabel() const { return m_date; }
    // How much of the date and of the highlighted fill and border show, from 0 to 1; they fade in
    // and out together.
    double dateLevel() const { return m_dateLevel; }
    TagPillsView* tagPills() const { return m_tags; }

Q_SIGNALS:
    void tagTapped(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDate(const Note& note);
    void placeDate();
    void reserveDateRoom();
    void applyColours();
    void applyDateColour();

    NoteViewerView* m_viewer;
    QLabel* m_date;
    TagPillsView* m_tags;
    QVariantAnimation* m_dateFade;
    bool m_dark;
    double m_dateLevel = 0.0;
    bool m_edited = false;
    bool m_selected = false;
    bool m_hovered = false;
};
