#pragma once

#include "Platform/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <cstdint>

struct xcb_connection_t;

// EWMH window states and activation, and desktop-wide button presses from XInput 2 raw events
// (delivered for every client's windows without grabbing the pointer).
class X11WindowSystem final : public WindowSystem, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11WindowSystem(QObject* parent = nullptr);
    ~X11WindowSystem() override;

    void keepAboveOnAllWorkspaces(QWidget* window) override;
    void activate(QWidget* window) override;
    void setWatchingMousePresses(bool watching) override;
    bool isWatchingMousePresses() const override { return m_watching; }
    QPoint cursorPosition() const override;
    bool offersBlurBehind() override;
    void setBlurBehind(QWidget* window, const QRegion& region) override;
    std::optional<QColor> colourAround(const QRect& area) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    uint32_t atom(const char* name);
    // The atom when some client has made it already, else none: asking never creates it.
    uint32_t existingAtom(const char* name);
    bool hasCompositor();
    bool rootAnnounces(uint32_t atom);
    void sendRootMessage(uint32_t window, uint32_t type, const uint32_t (&data)[5]);
    bool selectRawPresses(bool on);
    void activateWidgetsOnFocusIn(QWidget* window);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    QHash<QByteArray, uint32_t> m_atoms;
    int m_xinputOpcode = -1;
    bool m_watching = false;
};
