#pragma once

#include "Features/Todo/TodoItem.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class Clock;
class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;
class TodoRow;

// The rows of one tab of the to-do page, optionally under day headings. Rows are kept by task id
// and updated in place, so an open editor, its caret and a running swipe survive every change of
// the list; while a gesture runs, changes wait until it ends. The open-task list also lets the
// user drag a row up or down to reorder it.
class TodoRowList : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        TodoItem item;
        std::optional<QString> heading; // shown above this row, starting a new day group
        bool firstGroup = false;        // the first group's heading has no space above it
    };

    TodoRowList(bool inDoneTab, Clock& clock, QWidget* parent = nullptr);
    ~TodoRowList() override;

    void setEntries(const QList<Entry>& entries);
    bool hasPendingEntries() const { return m_pending.has_value(); }

    TodoRow* row(const QUuid& id) const; // the first row of the task
    QList<TodoRow*> rows() const;        // in list order
    QStringList headings() const;

    void setColors(const QColor& primaryText, const QColor& accent);
    void setHoveredId(const QUuid& id);
    void setReorderable(bool reorderable);
    bool isGestureRunning() const;

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void rowToggled(const QUuid& id);
    void rowTextEdited(const QUuid& id, const QString& text);
    void rowSwipedRight(const QUuid& id);
    void rowSwipedLeft(const QUuid& id);
    void rowTapped(const QUuid& id);
    void rowHoverChanged(const QUuid& id, bool hovered);
    void rowEditingFinished(const QUuid& id);
    // A row was dragged to just before (or, at the end of the list, just after) another. Ids rather
    // than offsets, so a change of the list that waited for the drag cannot shift the destination.
    void rowMoved(const QUuid& id, const QUuid& targetId, bool afterTarget);
    void backgroundClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void apply(const QList<Entry>& entries);
    TodoRow* createRow(const TodoItem& item);
    void applyPending();
    void beginReorder(TodoRow* row);
    void moveReorder(const QPointF& globalPosition);
    void endReorder(const QPointF& globalPosition);
    int insertionIndex(const QPointF& globalPosition) const;
    void autoScroll();

    Clock& m_clock;
    bool m_inDoneTab = false;
    bool m_reorderable = false;
    QColor m_primaryText = Qt::white;
    QColor m_accent;
    QUuid m_hoveredId;

    QVBoxLayout* m_layout = nullptr;
    using RowKey = std::pair<QUuid, int>;
    QHash<RowKey, TodoRow*> m_rows;
    QList<TodoRow*> m_order;
    QList<QLabel*> m_headings;
    std::optional<QList<Entry>> m_pending;
    struct Shape {
        QUuid id;
        std::optional<QString> heading;
        bool firstGroup = false;
        bool operator==(const Shape&) const = default;
    };
    QList<Shape> m_shape;

    QPointer<TodoRow> m_reorderRow;
    int m_reorderFrom = -1;
    int m_reorderGrabY = 0;
    QFrame* m_dropIndicator = nullptr;
    QPointF m_reorderPointer;
    QTimer* m_autoScroll = nullptr;
};
