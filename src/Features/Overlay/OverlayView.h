#pragma once

#include "Features/Overlay/OverlayContext.h"
#include "Features/Overlay/OverlayController.h"

#include <QPointer>
#include <QWidget>

class NotesSurface;
struct PasteboardSnapshot;
class OverlayKeyFilter;
class QPropertyAnimation;
class QStackedLayout;
class GlassBackgroundView;
class StorageNoticeView;
class ToastLayer;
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

    OverlayView(const OverlayStart& start, const OverlayContext& context, QWidget* parent = nullptr);
    ~OverlayView() override;

    OverlayController& controller() { return *m_controller; }
    NotesSurface* notesSurface() const { return m_notesSurface; }
    // The widget of the page shown.
    QWidget* currentPage() const;
    ToastLayer* toastLayer() const { return m_toastLayer; }
    WidgetTransition* pageTransition() const { return m_pageTransition; }

protected:
    // A middle-click in a text widget of the panel pastes the primary selection (see pasteSelection).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildNotesSurface(bool dark);
    void showPage(OverlayMode mode);
    // Every page is built alike: its Dependencies taken from the context, the action that leaves it,
    // and the content as its parent.
    QWidget* buildPage(OverlayMode mode);
    void fade(bool in);
    // What a paste makes of a picture on the clipboard: nothing, as it pastes text only; text
    // recognition (Ctrl+V on the notes page); text recognition when no text comes with it (the
    // note's context menu).
    enum class PictureRule { textOnly, pictureFirst, pictureWithoutText };
    // Every paste of the panel, from a key or a context menu: the clipboard is read off the
    // interface thread, then a picture goes to text recognition as the rule says and text to the
    // target (the widget that had the keyboard, or whose menu it was).
    void pasteClipboard(QWidget* target, PictureRule pictures);
    // A middle-click's paste: the caret goes to the point clicked (in the target's own coordinates,
    // a text view's viewport's), the primary selection is read off the interface thread, and its
    // text goes in at that point when it has come.
    void pasteSelection(QWidget* target, const QPoint& at);
    // Hands what a read brought to the widget it was for: the note (with its refusal of an
    // over-long paste) or an editable field.
    static void insertPasted(QWidget* target, const PasteboardSnapshot& snapshot);
    // The field that took the keyboard (or hands it to the widget that did) opens a menu whose
    // Paste is pasteClipboard's, and its middle-click is watched; so is a text view's.
    void offerPasteMenu(QWidget* focus);

    OverlayContext m_context;
    OverlayController* m_controller = nullptr;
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
    bool m_pasteInFlight = false;
};
