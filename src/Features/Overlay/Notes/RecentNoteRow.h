#pragma once

#include "Features/Notes/Note.h"
#include "Views/Gestures/RowSwipe.h"

#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class Clock;
class RecentNoteCard;
class RecentNotesModel;

// One row of the recent-notes list: the note's card, which follows a sideways drag. Released more
// than 48 px to the right the note goes to the recycle bin, to the left its pin is toggled; the
// "Pin" and "Delete" labels beside the card fade in with the drag. A press that moves less than
// 3 px is a click, which opens the note. The actions themselves are the model's. Under the pointer
// the card lifts: it rises 2 px and grows by a hundredth, and the list draws its shadow. A screen
// reader hears the row as a list item named by the note, selected with the list's selection.
class RecentNoteRow : public QWidget {
    Q_OBJECT

public:
    // Room around the card at rest, so a lifted card is not cut off by the row's edges.
    static constexpr int sideHeadroom = 3;
    static constexpr int topHeadroom = 2;
    static constexpr int liftMs = 120;

    RecentNoteRow(const Note& note, RecentNotesModel* model, Clock& clock, bool dark,
                  QWidget* parent = nullptr);
    ~RecentNoteRow() override;

    QUuid noteId() const { return m_note.id; }
    // The note as the row shows it; setNote() shows a newer state of the same note in place.
    const Note& note() const { return m_note; }
    void setNote(const Note& note);
    RecentNoteCard* card() const { return m_card; }
    void setLook(bool edited, bool selected, bool hovered);

    // Where the card is pushed and how strongly the labels show, for tests and painting.
    double offset() const { return m_swipe->offset(); }
    double pinLabelOpacity() const { return m_swipe->leftLabelOpacity(); }
    double deleteLabelOpacity() const { return m_swipe->rightLabelOpacity(); }

    // From 0 (at rest) to 1 (fully lifted); the list eases it while the pointer comes and goes.
    void setLift(double level);
    double lift() const { return m_lift; }
    // Where the card sits at rest and where it is drawn now, in the row's coordinates.
    QRect restCardRect() const;
    QRectF cardRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The row's height at a width: the card's text wraps. sizeHint() uses it for the current width.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void placeCard();
    // What a screen reader says of the row: its title, date and tags, then its preview.
    void nameForReaders();
    void act(SwipeGesture::Outcome outcome);

    Note m_note;
    QPointer<RecentNotesModel> m_model;
    RecentNoteCard* m_card;
    bool m_dark;
    RowSwipe* m_swipe;
    double m_lift = 0.0;
};
