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
class TodoRow;

// The rows of one tab of the to-do page, optionally under day headings. The list knows where
// every task stands but makes row widgets only for the tasks in view (and a little around it), so
// ten thousand tasks cost ten thousand records, not ten thousand widgets. Rows are kept by task id
// and updated in place, so an open editor, its caret and a running swipe survive every change of
// the list; a row being edited, swiped or dragged stays even when scrolled out of view, and so
// does the row of the task the keys act on. While a gesture runs, changes wait until it ends.
// The open-task list also lets the user drag a row up or down to reorder it. A screen reader
// hears a list of the rows and day headings. The list sits in a scroll area's viewport, whose
// size tells it what is in view.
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
    int entryCount() const { return int(m_entries.size()); }

    TodoRow* row(const QUuid& id) const; // the first row of the task, when it has a widget now
    QList<TodoRow*> rows() const;        // the rows that have widgets, in list order
    QStringList headings() const;        // every day heading of the list, in order
    // Where the first row of the task stands in the list, whether or not it has a widget.
    std::optional<QRect> rowRect(const QUuid& id) const;

    void setColors(const QColor& primaryText, const QColor& accent);
    void setHoveredId(const QUuid& id);
    // The task the keyboard commands act on, drawn as the note lists draw their selection.
    void setFocusedId(const QUuid& id);
    void setReorderable(bool reorderable);
    bool isGestureRunning() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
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
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using RowKey = std::pair<QUuid, int>; // a file may hold two tasks with one id: each keeps its row
    struct Measure {
        QString text;
        int width = 0;
        bool editing = false;
        int height = 0;
    };

    void apply(const QList<Entry>& entries);
    void applyPending();
    // Heights and places of every entry for the current width; exact for rows measured before.
    void layOut(int width);
    struct TextMetrics {
        double averageCharWidth = 0.0;
        int lineSpacing = 0;
        int leading = 0;
    };
    int estimatedHeight(qsizetype length, const TextMetrics& metrics) const;
    int headingHeight() const;
    // Makes, measures and places the rows in view; drops the others unless they are in use.
    void realize();
    std::pair<int, int> rangeInView() const;
    TodoRow* createRow(const TodoItem& item);
    QLabel* headingLabel(int slot);
    void styleHeading(QLabel* heading) const;
    bool isPinned(const TodoRow* row) const;
    void beginReorder(TodoRow* row);
    void moveReorder(const QPointF& globalPosition);
    void endReorder(const QPointF& globalPosition);
    int insertionIndex(const QPointF& globalPosition) const;
    int indexOfRow(const TodoRow* row) const;
    void autoScroll();
    void watchParent();

    Clock& m_clock;
    bool m_inDoneTab = false;
    bool m_reorderable = false;
    QColor m_primaryText = Qt::white;
    QColor m_accent;
    QUuid m_hoveredId;
    QUuid m_focusedId;

    // Every entry, with its place: the row's top and height, its heading's top (-1: none).
    QList<Entry> m_entries;
    QList<RowKey> m_keys;
    QList<int> m_tops;
    QList<int> m_heights;
    QList<int> m_headingTops;
    int m_contentHeight = 0;
    int m_layoutWidth = -1;
    QHash<RowKey, Measure> m_measures; // rows measured with a widget: only those seen so far
    QHash<RowKey, int> m_indexOfKey;

    QHash<RowKey, TodoRow*> m_rows;          // the rows that have widgets
    QList<std::pair<int, TodoRow*>> m_order; // the same, by entry index
    QList<QLabel*> m_headingLabels;          // a pool, one per heading in view
    int m_headingsShown = 0;
    std::optional<QList<Entry>> m_pending;
    bool m_realizing = false;
    QPointer<QWidget> m_watchedParent;

    QPointer<TodoRow> m_reorderRow;
    int m_reorderGrabY = 0;
    QFrame* m_dropIndicator = nullptr;
    QPointF m_reorderPointer;
    QTimer* m_autoScroll = nullptr;
};
