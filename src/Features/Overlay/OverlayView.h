#pragma once

#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AuthService;
class ClipboardManager;
#include <optional>

class NotesSurface;
class OCRHandler;
class OverlayKeyFilter;
class OverlayPanel;
class Pasteboard;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QStackedLayout;
class ScreenshotManager;
class GlassBackgroundView;
class StorageNoticeView;
class ToastLayer;
class VoiceManager;
class WidgetTransition;

// The root of the overlay panel, built afresh for every show: it shows one page at a time as its
// OverlayController says, the toasts over the notes page, and fades in on appearing and out on
// dismissal. The pages themselves are separate widgets; this only hosts and wires them.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeInMs = 140;
    static constexpr int fadeOutMs = 120;
    // A page change eases out this fast; the switch itself is immediate.
    static constexpr int pageChangeMs = 80;
    static constexpr double glassCornerRadius = 16.0;

    struct Dependencies {
        OverlayPanel* panel = nullptr;    // required
        DraftController* draft = nullptr; // null: DraftController::shared()
        // The clipboard history page needs both; without them it shows a placeholder.
        ClipboardManager* clipboard = nullptr;
        Pasteboard* pasteboard = nullptr;
        // The screenshot history page: built by the app, which owns what the page shows.
        std::function<QWidget*(std::function<void()> onClose, QWidget* parent)> screenshotsPage = {};
        // The settings page switches screenshot capture and sets its limit; null: no such section.
        ScreenshotManager* screenshots = nullptr;
        // The sign-in state, which the first settings page makes.
        std::function<AuthService&()> signInState = {};
        // Takes pictures pasted with Ctrl+V on the notes page and dropped on the editor; without it
        // a picture paste is an ordinary paste and the editor refuses picture drops.
        OCRHandler* textRecognition = nullptr;
        // What the shortcuts page records with; without it the page is a placeholder.
        const ShortcutsOverlayView::Services* shortcuts = nullptr;
        VoiceManager* voice = nullptr; // null: the voice page is a placeholder
    };

    OverlayView(const OverlayStart& start, const Dependencies& dependencies, QWidget* parent = nullptr);
    ~OverlayView() override;

    OverlayController& controller() { return *m_controller; }
    NotesSurface* notesSurface() const { return m_notesSurface; }
    // The widget of the page shown.
    QWidget* currentPage() const;
    ToastLayer* toastLayer() const { return m_toastLayer; }
    WidgetTransition* pageTransition() const { return m_pageTransition; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildNotesSurface(bool dark);
    void showPage(OverlayMode mode);
    QWidget* buildPage(OverlayMode mode);
    void fade(bool in);

    OverlayPanel* m_panel = nullptr;
    std::optional<ShortcutsOverlayView::Services> m_shortcuts;
    OverlayController* m_controller = nullptr;
    ClipboardManager* m_clipboard = nullptr;
    Pasteboard* m_pasteboard = nullptr;
    OverlayKeyFilter* m_keyFilter = nullptr;
    GlassBackgroundView* m_glass = nullptr;
    QWidget* m_content = nullptr;
    QStackedLayout* m_pages = nullptr;
    NotesSurface* m_notesSurface = nullptr;
    bool m_notesDark = true;
    QPointer<QWidget> m_otherPage;
    WidgetTransition* m_pageTransition = nullptr;
    OverlayMode m_shownMode = OverlayMode::notes;
    ToastLayer* m_toastLayer = nullptr;
    StorageNoticeView* m_storageNotice = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    bool m_appeared = false;
    std::function<QWidget*(std::function<void()>, QWidget*)> m_screenshotsPage;
    ScreenshotManager* m_screenshots = nullptr;
    std::function<AuthService&()> m_signInState;
};
