#pragma once

#include "Features/Notes/Note.h"

#include <QWidget>

class QLabel;
class TagPillsView;

// The card of one recent note: its title and a two-line preview, the date (shown only while the
// row is selected or under the pointer, but always keeping its place) and the tag pills. It is
// drawn stronger for the note loaded in the editor.
class RecentNoteCard : public QWidget {
    Q_OBJECT

public:
    explicit RecentNoteCard(const Note& note, QWidget* parent = nullptr);

    void setLook(bool edited, bool selected, bool hovered);
    bool isEdited() const { return m_edited; }
    bool isHighlighted() const { return m_selected || m_hovered; }

    QLabel* dateLabel() const { return m_date; }
    TagPillsView* tagPills() const { return m_tags; }

Q_SIGNALS:
    void tagTapped(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    QLabel* m_title;
    QLabel* m_preview;
    QLabel* m_date;
    TagPillsView* m_tags;
    bool m_edited = false;
    bool m_selected = false;
    bool m_hovered = false;
};
