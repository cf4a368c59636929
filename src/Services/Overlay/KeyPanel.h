#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

// A borderless, translucent floating window that still takes the keyboard: the overlay panel and
// the welcome window. Its content is one root widget. When resizable, a thin transparent rim around
// the content resizes it, since there is no window frame to grab.
class KeyPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeyPanel(QWidget* parent = nullptr);
    ~KeyPanel() override;

    // Replaces the root widget. The previous one is deleted on a later turn of the event loop, so a
    // root that opened a new overlay from one of its own handlers is not deleted under itself.
    void setRootView(std::unique_ptr<QWidget> rootView);
    QWidget* rootView() const { return m_rootView; }

    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }

    static constexpr int resizeRim = 5;
    // The rim around the content: resizeRim on each side while resizable, else nothing.
    QMargins rimMargins() const;
    // The content's frame in desktop coordinates: the window's frame without the rim. This is
    // the frame the user sees (the glass), which placing and saving work with.
    QRect contentGeometry() const;
    void setContentGeometry(const QRect& frame);
    // The smallest content the user can make; the window adds the rim.
    void setMinimumContentSize(const QSize& size);

Q_SIGNALS:
    void activeChanged(bool active);
    void frameChanged();

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& position) const;

    QPointer<QWidget> m_rootView;
    bool m_resizable = false;
};
