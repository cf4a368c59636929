#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class FocusRing;
class QVariantAnimation;
class ScreenshotPageModel;

// One cell of the screenshot grid: the thumbnail with its capture time, the pin badge, the hover
// outline, and the red delete / green pin halves revealed behind it while it is pushed sideways.
// It paints what ScreenshotPageModel says and feeds it the pointer and the keys (Return or Space
// for a click, the context-menu key for its swipes and its hold); a mostly vertical drag carries
// the picture out of the panel instead. Tab and the arrows reach it: a screen reader hears a list
// item named by its time, and the keyboard's ring shows around it.
class ScreenshotCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int thumbnailHeight = 130; // between 120 and 140
    static constexpr int spacing = 6;
    static constexpr int hoverMs = 120;
    static constexpr int columns = 2; // of the grid the cards stand in

    ScreenshotCard(ScreenshotPageModel& model, const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }
    void setDark(bool dark);
    // Takes the item's current state (pin, time text) from the model.
    void refresh();
    // The offset the card is drawn at: with the pointer, then springing back to rest.
    double drawnOffset() const;
    double hoverLevel() const { return m_hoverLevel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // An arrow key asks for the card that many places away in the grid's order.
    void stepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateHover(bool hovered);
    void dragOut();
    void paintReveal(class QPainter& painter, const QRectF& area);
    void paintThumbnail(class QPainter& painter, const QRectF& frame);

    ScreenshotPageModel& m_model;
    QUuid m_id;
    int m_index = 0;
    bool m_dark = true;
    bool m_pinned = false;
    QImage m_picture; // shared with the item, never copied
    QString m_time;
    bool m_pressed = false;
    QPointF m_pressPosition;
    QVariantAnimation* m_hover = nullptr;
    double m_hoverLevel = 0.0;
    FocusRing* m_ring = nullptr;
};
