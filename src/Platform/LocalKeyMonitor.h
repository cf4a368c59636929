#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// Sees every key press sent to Brimwell's own windows before the focused widget (and before any
// shortcut) does. The handler gets the widget the key is for and returns true to swallow the key. It works
// from construction until destruction, so the monitor's owner decides how long it lasts.
class LocalKeyMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget* receiver, QKeyEvent* event)>;

    explicit LocalKeyMonitor(Handler handler, QObject* parent = nullptr);
    ~LocalKeyMonitor() override;

    // Also answer shortcut overrides for the keys the handler claims, so no shortcut elsewhere in
    // the application takes them first. claims() tells which keys those are.
    void setClaimedKeys(std::function<bool(QKeyEvent* event)> claims);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
    std::function<bool(QKeyEvent*)> m_claims;
};
