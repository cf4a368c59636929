#pragma once

#include "Features/Overlay/OverlayPanel.h"
#include "Services/Overlay/KeyPanel.h"
#include "Services/Overlay/OverlayFrame.h"
#include "Services/Overlay/PanelPopupAppearance.h"
#include "Views/Glass/GlassBackgroundView.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class Clock;
class Defaults;
class OverlayAppearance;

class QScreen;
class QTextEdit;
class QPlainTextEdit;
class Timer;
class WindowSystem;

// The seams the controller works through.
struct OverlayWindowControllerDependencies {
    Defaults& defaults;
    Clock& clock;
    WindowSystem& windowSystem;
    // Kept in step with the settings whenever the panel shows or becomes active.
    OverlayAppearance& appearance;
    // Stores the unsaved draft.
    std::function<void()> storeDraft;
};

// The one overlay panel of the process: created by the first show and then only shown and hidden.
// Every show replaces its content with a freshly built root view, places the panel where the user
// last left it, raises it and gives the keyboard to the first editable text view inside. While it
// is shown, a click elsewhere on the desktop hides it unless the toolbar is locked; whenever it
// loses activation the unsaved draft is stored.
class OverlayWindowController : public QObject, public OverlayPanel {
    Q_OBJECT
    Q_PROPERTY(bool overlayVisible READ isOverlayVisible NOTIFY overlayVisibleChanged)

public:
    using Dependencies = OverlayWindowControllerDependencies;

    explicit OverlayWindowController(const Dependencies& dependencies, QObject* parent = nullptr);
    ~OverlayWindowController() override;

    void show(std::unique_ptr<QWidget> rootView);
    // Creates the panel ahead of its first show, while the process has nothing else to do.
    void preparePanel();
    // Lets go of the last showing's root view while the panel is hidden, so that no page of a
    // past showing stays alive beside the one made for the next.
    void releaseRootView();
    // Puts the next showing's root view in the hidden panel, styled and laid out at the panel's
    // size, so that show() has little left to do; show() without a root view shows it.
    QWidget* stageRootView(std::unique_ptr<QWidget> rootView);
    // Stores the frame and hides the panel. It does not store the draft; callers that need it do so.
    void hide() override;
    void requestFocus() override;
    void focusEditor();
    bool isOverlayVisible() const;
    void enableWindowInteraction() override;

    void installOutsideClickMonitor();
    void removeOutsideClickMonitor();
    bool hasOutsideClickMonitor() const { return m_outsideClickMonitor; }

    // Places the panel on the screen (the one under the pointer when none is given).
    void showOverlay(QScreen* screen = nullptr);
    QScreen* screenForCurrentMouse() const;

    static void configureLineSpacing(QTextEdit* textView);
    static void configureLineSpacing(QPlainTextEdit* textView);
    // The first editable text view inside, depth first in child order, or null.
    static QWidget* firstEditableTextView(QWidget* root);

    OverlayAppearance& appearance() const { return m_appearance; }
    // What the desktop style draws for the panel (menus, tooltips, dialogs) follows its
    // appearance; null before the panel exists.
    PanelPopupAppearance* popupAppearance() const { return m_popupAppearance; }

    // How many times the panel has been shown, so that work scheduled by one showing can tell
    // whether the panel was shown again since.
    int showCount() const override { return m_showCount; }

    KeyPanel* panel() const { return m_panel; }
    QWidget* rootView() const;

    static constexpr double defaultCornerRadius = 16.0;
    // The smallest the user can make the glass; never lower than a saved frame may be, so every
    // frame the user can make is kept. Every page is laid out to fit it.
    static constexpr QSize minimumPanelSize{OverlayFrame::minimumWidth, OverlayFrame::minimumSavedHeight};
    static constexpr int focusRetryMs = 50;

Q_SIGNALS:
    void overlayVisibleChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPanel();
    void saveFrame();
    // Asks the window manager to blur behind the current glass's rounded shape, where it can.
    void updateBlurBehind();
    void followGlass(GlassBackgroundView* glass);
    void handleMousePress(const QPoint& globalPosition);
    void handleActiveChanged(bool active);
    void dropShowObservations();

    Defaults& m_defaults;
    WindowSystem& m_windowSystem;
    OverlayAppearance& m_appearance;
    std::function<void()> m_storeDraft;
    QPointer<KeyPanel> m_panel;
    QPointer<PanelPopupAppearance> m_popupAppearance; // owned by the panel
    std::unique_ptr<Timer> m_focusRetry;
    std::unique_ptr<Timer> m_frameSave;
    bool m_isShowing = false;
    int m_showCount = 0;
    bool m_outsideClickMonitor = false;
    bool m_observingShow = false;
    QList<QMetaObject::Connection> m_showObservations;
    QPointer<GlassBackgroundView> m_blurGlass; // the glass the blur follows
    bool m_blurBehind = false;                 // the window manager blurs behind the panel
    bool m_blurRequested = false;              // the panel carries a blur request
};
