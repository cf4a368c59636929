#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Paints a widget part of the way between its resting look and a look it comes from or goes to:
// faded, scaled about its centre and moved by a share of its own size. Only the painting changes;
// the widget keeps its geometry, focus and input the whole time.
class TransitionEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // The far end of the way: at progress 0 the widget is drawn with this opacity and scale, moved
    // by shift times its width and height; at progress 1 it is drawn as it is.
    struct Look {
        double opacity = 0.0;
        double scale = 1.0;
        QPointF shift;
    };

    explicit TransitionEffect(const Look& look, QObject* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    double opacity() const;
    double scale() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform transformFor(const QRectF& bounds) const;
    QTransform transformAt(const QRectF& bounds, double progress) const;
    double scaleAt(double progress) const;

    Look m_look;
    double m_progress = 0.0;
};
