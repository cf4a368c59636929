/*
 * Implements a frameless, always-on-top tool window that owns a single root widget and, while
 * resizable, a transparent rim of resizeRim pixels. The rim is the layout's margin, so the
 * geometry helpers move between the window's frame and the content's frame by adding or removing
 * it. Presses on the rim start a system resize and moves over it set the matching cursor. Moves,
 * resizes and activation changes are re-emitted as signals.
 */
#include "Services/Overlay/KeyPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A plain top-level widget reads to a screen reader as a nameless "filler": the panel is a window,
// named by its title.
QAccessibleInterface* panelAccessible(const QString& className, QObject* object) {
    // Null for any other class leaves those objects to Qt's other accessibility factories.
    if (className != QLatin1String("KeyPanel") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

KeyPanel::KeyPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The function-local static installs the factory once per process, however many panels are
    // made.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(panelAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsWindow);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Showing the panel activates it, so it receives keyboard input.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

KeyPanel::~KeyPanel() = default;

void KeyPanel::setRootView(std::unique_ptr<QWidget> rootView) {
    if (QWidget* previous = m_rootView) {
        layout()->removeWidget(previous);
        previous->hide();
        // Unparented before deleteLater so the panel no longer lists it as a child while it waits
        // for deletion.
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    // The panel owns the new root through parenting; a null rootView leaves the panel empty.
    m_rootView = rootView.release();
    if (m_rootView) {
        m_rootView->setParent(this);
        layout()->addWidget(m_rootView);
        m_rootView->show();
    }
}

void KeyPanel::setResizable(bool resizable) {
    m_resizable = resizable;
    const int rim = resizable ? resizeRim : 0;
    // Toggling this on a placed panel keeps the window's frame, so the content grows or shrinks by
    // the rim.
    layout()->setContentsMargins(rim, rim, rim, rim);
    // Tracking delivers moves with no button held, which the cursor feedback needs.
    setMouseTracking(resizable);
}

QMargins KeyPanel::rimMargins() const {
    const int rim = m_resizable ? resizeRim : 0;
    return QMargins(rim, rim, rim, rim);
}

QRect KeyPanel::contentGeometry() const {
    // A resizable window at 100, 100, 410 × 610 has content at 105, 105, 400 × 600;
    // setContentGeometry does the reverse.
    return geometry().marginsRemoved(rimMargins());
}

void KeyPanel::setContentGeometry(const QRect& frame) {
    setGeometry(frame.marginsAdded(rimMargins()));
}

void KeyPanel::setMinimumContentSize(const QSize& size) {
    setMinimumSize(size.grownBy(rimMargins()));
}

void KeyPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        Q_EMIT activeChanged(isActiveWindow());
}

void KeyPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT frameChanged();
}

void KeyPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT frameChanged();
}

Qt::Edges KeyPanel::edgesAt(const QPoint& position) const {
    Qt::Edges edges;
    // A panel that is not resizable reports no edges, so presses and moves fall through to the
    // default handling.
    if (!m_resizable)
        return edges;
    if (position.x() < resizeRim)
        edges |= Qt::LeftEdge;
    // At width 410 the right edge covers x from 405 to 409; a corner gives two edges.
    if (position.x() >= width() - resizeRim)
        edges |= Qt::RightEdge;
    if (position.y() < resizeRim)
        edges |= Qt::TopEdge;
    if (position.y() >= height() - resizeRim)
        edges |= Qt::BottomEdge;
    return edges;
}

void KeyPanel::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // The window system carries out the resize; without a native window handle the press is
    // handled normally.
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KeyPanel::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Diagonal cursors are checked first so a corner is not shown as a straight edge.
    if ((edges & (Qt::LeftEdge | Qt::TopEdge)) == (Qt::LeftEdge | Qt::TopEdge) ||
        (edges & (Qt::RightEdge | Qt::BottomEdge)) == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((edges & (Qt::RightEdge | Qt::TopEdge)) == (Qt::RightEdge | Qt::TopEdge) ||
             (edges & (Qt::LeftEdge | Qt::BottomEdge)) == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}
