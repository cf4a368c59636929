#pragma once

#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class LiftAnimator;
class QLabel;
class QScrollArea;
class ScrollAnimator;
class QVBoxLayout;
class RecentNoteRow;
class RecentNotesModel;

// The recent notes under the editor: a list area 140 px high (less on a low screen) with one row
// per visible note, or a short message when there is none. When the notes or the filter change, the rows
// follow the model by note: a row whose note is still shown stays the same widget (updated in place when its
// note changed), rows are made only for notes that came in and dropped for notes that went. (The tag-filter
// bar above it is a TagFilterBar of its own.) The row under the pointer lifts with a shadow, and the list
// glides to the rows it is asked to show. A screen reader hears a list of the rows, and the selected row as
// the one the keys act on.
class RecentNotesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int listHeight = 140;
    static constexpr int centreScrollMs = 200; // to a selected row
    static constexpr int revealScrollMs = 280; // to a clicked row
    static constexpr int topScrollMs = 350;    // to the note just loaded in the editor

    // dark: whether the overlay draws dark in this showing.
    RecentNotesView(RecentNotesModel* model, bool dark, QWidget* parent = nullptr);

    RecentNotesModel* model() const { return m_model; }
    // The widget that has the keyboard while the list's keys (Ctrl+Down...) move its selection: a
    // reader hears the selected row as focused only while it has.
    void setKeysWidget(QWidget* keys);
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QList<RecentNoteRow*> rows() const { return m_rows; }
    RecentNoteRow* row(const QUuid& id) const;
    // The message lines shown while the list is empty (none while it has rows).
    QStringList emptyMessage() const;
    LiftAnimator* lift() const { return m_lift; }
    ScrollAnimator* scroller() const { return m_scroller; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Placement { Centre, Top };

    void scheduleSync();
    void sync();
    void showEmptyMessage(bool empty);
    void refreshLooks();
    void announceSelection();
    void scrollToRow(const QUuid& id, Placement placement, int durationMs, QEasingCurve::Type easing);
    void liftChanged(const QUuid& id, double level);
    void paintShadows();

    QPointer<RecentNotesModel> m_model;
    QScrollArea* m_scrollArea;
    QWidget* m_content;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QList<RecentNoteRow*> m_rows;
    LiftAnimator* m_lift;
    ScrollAnimator* m_scroller;
    bool m_dark;
    bool m_syncScheduled = false;
};
