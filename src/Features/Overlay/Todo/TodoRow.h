#pragma once

#include "Features/Todo/TodoItem.h"
#include "Views/Gestures/RowSwipe.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <memory>

class Clock;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class Timer;

// One task on the to-do page: the tick circle, the text (struck through on the Done tab) or its
// in-place editor, the hover highlight and the sideways swipe. The row changes no data; it
// reports what the user did and the page decides what that means in its tab. A mostly vertical
// drag is handed to the list for reordering when the row allows it. A screen reader hears a list
// item named by the task, checked while its tick is.
class TodoRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool editing READ isEditing NOTIFY editingChanged)

public:
    TodoRow(const TodoItem& item, bool inDoneTab, Clock& clock, QWidget* parent = nullptr);
    ~TodoRow() override;

    const TodoItem& item() const { return m_item; }
    // Shows the task's current state. An open editor keeps what the user typed.
    void setItem(const TodoItem& item);
    bool isInDoneTab() const { return m_inDoneTab; }

    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    // The task the page's keyboard commands act on: drawn as the note lists draw their selection.
    void setFocusMarked(bool marked);
    bool isFocusMarked() const { return m_focusMarked; }
    // From 0 to 1 while the hover look eases in (0.15 s) and back; the row grows to 1.01 with it.
    double hoverLevel() const { return m_hoverLevel; }
    double hoverScale() const;
    void setColors(const QColor& primaryText, const QColor& accent);
    void setReorderable(bool reorderable) { m_reorderable = reorderable; }

    bool isEditing() const { return m_editing; }
    void startEditing();
    // The tick pressed, by a click or from the keyboard: it pops and reports the toggle.
    void pressTick();
    // A swipe, reorder drag or offset animation is under way; the list must not be rebuilt under it.
    bool isGestureRunning() const;
    double offset() const { return m_swipe->offset(); }
    bool isTicked() const;
    double tickScale() const { return m_tickScale; }
    QLineEdit* editor() const { return m_editor; }
    QRect tickRect() const;
    // The text itself (not the room beside it), or the editor while it is open. Only a click on
    // it opens the editor.
    QRect textRect() const;
    // The opacity of the text: lower on the Done tab, yet readable over the glass (3:1 at least).
    static double textOpacity(bool inDoneTab);

    // What the list needs to place rows without making them: the text's font, the room the row
    // takes beside its text, and the row's height around a text of a given height.
    static QFont textFont(const QFont& base);
    static int textMarginsWidth();
    static int heightForTextHeight(int textHeight);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggled();
    void textEdited(const QString& text);
    void swipedRight();
    void swipedLeft();
    void tapped();
    void hoverChanged(bool hovered);
    void editingChanged();
    void reorderStarted();
    void reorderMoved(const QPointF& globalPosition);
    void reorderFinished(const QPointF& globalPosition);
    void gestureFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag { None, Tick, Undecided, Swipe, Reorder };

    void applyTextStyle();
    void act(SwipeGesture::Outcome outcome);
    void finishEditing();
    void nameForReaders();
    void updateTickScale();
    void finishGesture();
    void placeContent();

    TodoItem m_item;
    Clock& m_clock;
    bool m_inDoneTab = false;
    bool m_hovered = false;
    bool m_focusMarked = false;
    bool m_editing = false;
    bool m_reorderable = false;
    bool m_popping = false;
    QColor m_primaryText = Qt::white;
    QColor m_accent;

    QWidget* m_content = nullptr;
    QWidget* m_tickSlot = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_editor = nullptr;

    RowSwipe* m_swipe = nullptr;
    Drag m_drag = Drag::None;
    QPoint m_pressLocal;
    double m_tickScale = 1.0;
    QVariantAnimation* m_tickAnimation = nullptr;
    QVariantAnimation* m_hoverAnimation = nullptr;
    double m_hoverLevel = 0.0; // the highlight fades in and out
    std::unique_ptr<Timer> m_popTimer;
};
