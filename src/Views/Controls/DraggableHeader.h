#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

// An invisible strip along the top of an overlay page that moves the panel when dragged. It never
// takes the keyboard, so a click on it leaves the focus in the editor.
class DraggableHeader : public QWidget {
    Q_OBJECT
public:
    explicit DraggableHeader(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Offset of the pointer inside the window, for platforms that cannot move windows themselves.
    std::optional<QPoint> m_manualDragOffset;
};
