#include "Platform/LocalKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

LocalKeyMonitor::LocalKeyMonitor(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
}

LocalKeyMonitor::~LocalKeyMonitor() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void LocalKeyMonitor::setClaimedKeys(std::function<bool(QKeyEvent*)> claims) {
    m_claims = std::move(claims);
}

bool LocalKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window object first and then the focused widget; act on the widget's.
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_claims && m_claims(key)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return m_handler && m_handler(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    return false;
}
