#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QContextMenuEvent;

// The application's one key filter: it sees every key sent to Brimwell's own windows before the
// focused widget (and before any shortcut) does, and offers it to the handlers registered with it,
// in their order, until one takes it. Each window or service that acts on keys registers one
// handler here instead of filtering the application's events on its own.
//
// A chord typed while a layout without Latin letters is active (Ctrl+С on a Russian layout) that
// no handler takes as typed is offered once more as the key its physical key types in the user's
// Latin layout (Ctrl+C), to the handlers of windows, pages and commands; the held key, which goes
// by key codes, sees it once. Taken by none of them, it goes to the focused widget as that Latin
// chord, so a text field copies, pastes and selects all as on a Latin layout.
//
// The context-menu key comes twice on X11: first as a request for the focused widget's context
// menu, then as the key itself. The request is offered to the handlers as that key; when one takes
// it, the request goes no further (no text field's menu opens) and the key that follows is taken
// with it, so one press does one thing. Taken by none, both go on.
class LocalKeyMonitor : public QObject {
    Q_OBJECT
public:
    enum class Stage {
        claim,   // the shortcut-override stage: true keeps every shortcut from taking the key,
                 // which then arrives as a press
        press,   // true swallows the key
        release, // true swallows the key
    };
    // receiver: the object the key is sent to - the window first, then the focused widget.
    using Handler = std::function<bool(Stage stage, QObject* receiver, QKeyEvent* event)>;

    // The order handlers are asked in.
    enum class Order {
        heldKey,  // a global shortcut held down (push-to-talk) keeps every key while it is held
        window,   // a window's own keys (the welcome window)
        page,     // the keys of the overlay's page shown
        commands, // the application's commands, in every window
    };

    // Keeps a handler registered for as long as it lives.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();
        void reset();
        explicit operator bool() const { return m_monitor && m_id != 0; }

    private:
        friend class LocalKeyMonitor;
        Registration(LocalKeyMonitor* monitor, quint64 id) : m_monitor(monitor), m_id(id) {}
        QPointer<LocalKeyMonitor> m_monitor;
        quint64 m_id = 0;
    };

    // Works from construction until destruction.
    explicit LocalKeyMonitor(QObject* parent = nullptr);
    ~LocalKeyMonitor() override;

    // Handlers of the same order are asked in the order they were added.
    [[nodiscard]] Registration add(Order order, Handler handler);

    // Says which Latin key a typed key stands for by its place on the keyboard, when the active
    // layout has no Latin letters (HotkeyBackend::latinKey); none otherwise.
    using LatinKeyReader = std::function<std::optional<Qt::Key>(const QKeyEvent& event)>;
    void setLatinKeyReader(LatinKeyReader reader) { m_latinKey = std::move(reader); }

    // Whether receiver is a widget: most handlers act on the widget a key is for, not its window.
    static bool isWidget(QObject* receiver) { return receiver && receiver->isWidgetType(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        Order order;
        quint64 id;
        std::shared_ptr<Handler> handler;
    };

    void remove(quint64 id);
    bool isRegistered(quint64 id) const;
    bool offer(Stage stage, QObject* receiver, QKeyEvent* event, Order first);
    // A context menu asked for from the keyboard: offered as the context-menu key.
    bool offerMenuRequest(QObject* receiver, const QContextMenuEvent& request);
    // The key event as the Latin key of its place, when it is a chord typed on a layout without
    // Latin letters.
    std::unique_ptr<QKeyEvent> asLatinChord(const QKeyEvent& event) const;
    // Sends the Latin chord to the widget past every handler; true when the widget took it.
    bool redeliver(QObject* widget, QKeyEvent* latin);

    std::vector<Entry> m_entries;
    LatinKeyReader m_latinKey;
    quint64 m_nextId = 1;
    bool m_redelivering = false;
    bool m_menuKeyTaken = false; // a handler took the request of the context-menu key on its way
};
