#pragma once

#include "Platform/HotkeyBackend.h"

// The backend of a session without X11 key grabs (a Wayland-native or offscreen Qt platform): no
// chord is grabbed, which is said once in the log, and keys are seen only inside the application.
class NoGlobalHotkeys final : public HotkeyBackend {
    Q_OBJECT
public:
    using HotkeyBackend::HotkeyBackend;

    bool grab(const QString& name, QKeyCombination chord) override;
    void release(const QString& name) override {}
    QList<quint32> keyCodes(QKeyCombination chord) const override;
    std::optional<bool> isKeyDown(quint32 keyCode) const override { return std::nullopt; }
    std::optional<HotkeyEvent> translate(const QKeyEvent& event) const override;

protected:
    void setGrabsPaused(bool paused) override {}

private:
    bool m_warned = false;
};
