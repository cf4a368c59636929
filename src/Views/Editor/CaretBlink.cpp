#include "Views/Editor/CaretBlink.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QStyleHints>

CaretBlink::CaretBlink(int timeoutMs, QObject* parent)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    if (m_flashTime <= 0)
        return;
    m_idle.setSingleShot(true);
    m_idle.setInterval(timeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &CaretBlink::rest);
    // Typing, clicking and moving the caret all move the caret rectangle; a new focus widget
    // brings its own caret.
    connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, this, &CaretBlink::wake);
    connect(qApp, &QGuiApplication::focusObjectChanged, this, &CaretBlink::wake);
    m_idle.start();
}

CaretBlink::~CaretBlink() {
    if (m_flashTime > 0)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CaretBlink::isBlinking() const {
    return QGuiApplication::styleHints()->cursorFlashTime() > 0;
}

void CaretBlink::wake() {
    if (!isBlinking())
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    m_idle.start();
}

void CaretBlink::rest() {
    // A flash time of 0 tells every text widget to draw its caret steadily and stop its timer.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
