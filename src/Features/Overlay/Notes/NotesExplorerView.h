#pragma once

#include "Views/Gestures/RowSwipe.h"

#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class Clock;
class ControlHint;
class ExplorerModel;
class ExplorerNoteDelegate;
class LiftAnimator;
class NoteStore;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class ScrollAnimator;
class TagFilter;
class TagFilterBar;

// The notes explorer: the tag-filter bar, the search field with the sort toggle, and every live
// note as a card in a list view that paints only the rows on screen. Cards are clicked to open,
// and dragged sideways more than 60 px to pin (left) or bin (right) their note. The overlay builds
// a new one each time it opens the explorer, so search, order and selection start afresh; the tag
// filter is the overlay's and is shared with the recent notes. The selected card, or the one under
// the pointer, lifts over a shadow; the list glides to the selected card. A screen reader hears the
// selected card as the list's current item, although the keyboard stays in the search field.
class NotesExplorerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int liftMs = 120;
    static constexpr int selectionScrollMs = 200;
    static constexpr int sortTurnMs = 150;

    // dark: whether the overlay draws dark in this showing.
    NotesExplorerView(TagFilter* filter, NoteStore& store, Clock& clock, bool dark,
                      QWidget* parent = nullptr);
    ~NotesExplorerView() override;

    ExplorerModel* model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* sortButton() const { return m_sort; }
    // The panel's hint under the sort button, which names the order shown.
    ControlHint* sortHint() const { return m_sortHint; }
    // The sort arrow's turn in degrees: 0 for newest first, 180 for oldest first.
    double sortArrowAngle() const { return m_sortAngle; }
    QListView* listView() const { return m_list; }
    TagFilterBar* filterBar() const { return m_filterBar; }
    // The empty state shown instead of the list (nothing while there are rows).
    QStringList emptyMessage() const;

    // The swipe in progress, for painting and tests.
    QUuid swipedNoteId() const { return m_swipedId; }
    double swipeOffset() const { return m_swipe->offset(); }
    double pinLabelOpacity() const { return m_swipe->leftLabelOpacity(); }
    double deleteLabelOpacity() const { return m_swipe->rightLabelOpacity(); }

    LiftAnimator* lift() const { return m_lift; }
    ScrollAnimator* scroller() const { return m_scroller; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshEmptyState();
    void refreshSortButton();
    void paintSortArrow(double angle);
    void setPointerNote(const QUuid& id);
    bool handleMouse(QEvent* event);
    void act(SwipeGesture::Outcome outcome);
    void refreshLift();
    void scrollToSelection(const QUuid& id);
    void showSelectionToReaders(bool announce);
    void keepScrollPosition();
    void catchUpScrolling();

    QPointer<TagFilter> m_filter;
    ExplorerModel* m_model;
    TagFilterBar* m_filterBar;
    QLineEdit* m_search;
    QToolButton* m_sort;
    ControlHint* m_sortHint = nullptr;
    QStackedWidget* m_stack;
    QListView* m_list;
    ExplorerNoteDelegate* m_delegate;
    QWidget* m_empty;
    QLabel* m_emptySymbol;
    QLabel* m_emptyTitle;
    QLabel* m_emptySubtitle;

    Clock& m_clock;
    bool m_dark;
    RowSwipe* m_swipe;
    QUuid m_swipedId;
    QPoint m_pressViewportPosition;
    QUuid m_pointerId;
    LiftAnimator* m_lift;
    ScrollAnimator* m_scroller;
    bool m_clicking = false;
    int m_keptScroll = -1; // where the list stood before its rows changed, until it can stand there again
    QUuid m_pendingReveal; // a selected note whose row is not laid out yet
    QVariantAnimation* m_sortTurn;
    double m_sortAngle = 0.0;
};
