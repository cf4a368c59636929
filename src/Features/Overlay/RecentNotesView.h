#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class RecentNoteRow;
class RecentNotesModel;

// The recent notes under the editor: a list area 140 px high with one row per visible note, or a
// short message when there is none. Rows are rebuilt from the model whenever the notes or the
// filter change. (The tag-filter bar above it is a TagFilterBar of its own.)
class RecentNotesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int listHeight = 140;

    explicit RecentNotesView(RecentNotesModel* model, QWidget* parent = nullptr);

    RecentNotesModel* model() const { return m_model; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QList<RecentNoteRow*> rows() const { return m_rows; }
    RecentNoteRow* row(const QUuid& id) const;
    // The message lines shown while the list is empty (none while it has rows).
    QStringList emptyMessage() const;

private:
    void scheduleRebuild();
    void rebuild();
    void refreshLooks();
    void scrollToRow(const QUuid& id, bool toTop);

    QPointer<RecentNotesModel> m_model;
    QScrollArea* m_scrollArea;
    QWidget* m_content;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QList<RecentNoteRow*> m_rows;
    bool m_rebuildScheduled = false;
};
