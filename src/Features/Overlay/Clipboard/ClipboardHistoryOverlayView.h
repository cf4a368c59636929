#pragma once

#include "Features/Overlay/Clipboard/ClipboardPageModel.h"
#include "Features/Overlay/Clipboard/ClipboardRowDelegate.h"
#include "Views/Gestures/SwipeGesture.h"

#include <QUuid>
#include <QWidget>

#include <functional>

class ClipboardManager;
class Clock;
class ColorScheme;
class NoteStore;
class OverlayPanel;
class Pasteboard;
class PageCloseButton;
class PageHeader;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QKeyEvent;
class RowSwipe;
class ScrollAnimator;

// The overlay's clipboard history page: "Clipboard History" over the list of copied texts, pinned
// ones first. A click copies an entry back and closes the overlay, holding the button still opens
// the whole text until release (as tall as the list, the wheel scrolling a longer text), a swipe
// left pins or unpins, a swipe right saves it as a note; Up, Down and Return select and copy from
// the keyboard, and the context-menu key (or Shift+F10) offers the selected entry's swipes and its
// whole text; the page keeps the keyboard, and a screen reader hears the selected entry as the
// list's current item. Everything it decides lives in
// ClipboardPageModel and RowSwipe; this widget shows them and forwards input.
class ClipboardHistoryOverlayView : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        ClipboardManager& manager;
        Pasteboard& pasteboard;
        NoteStore& notes;
        Clock& clock;
        OverlayPanel& panel; // asked for the keyboard when the page is shown
        const ColorScheme& scheme;
    };

    static constexpr int selectionScrollMs = 200;

    ClipboardHistoryOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                                QWidget* parent = nullptr);
    ~ClipboardHistoryOverlayView() override;

    ClipboardPageModel& model() { return *m_model; }
    RowSwipe& gesture() { return *m_gesture; }
    QListView* list() const { return m_list; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* footer() const { return m_footer; }
    PageCloseButton* closeButton() const { return m_closeButton; }
    // The card being pressed and how far it is pushed sideways now.
    QUuid activeId() const { return m_activeId; }
    double activeOffset() const;
    // How far the text of the card held open is scrolled.
    qreal heldScroll() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    QWidget* buildFooter();
    void restyle();
    void refreshEmptyState();
    void scrollToRow(int row);
    void showSelectionToReaders(bool announce);
    bool handleMouse(QEvent* event);
    void act(SwipeGesture::Outcome outcome);
    // The row pressed, or shown whole from the keys, as the delegate draws it.
    ClipboardRowDelegate::ActiveRow activeRow() const;
    // The row id grew to show its whole text, or went back.
    void resizeHeldRow(const QUuid& id, bool expanded);
    bool scrollHeldText(qreal by);
    // Up, Down, Page Up and Page Down scroll an entry shown whole from the keys.
    bool scrollHeldTextByKey(const QKeyEvent* event);

    std::function<void()> m_onClose;
    ClipboardPageModel* m_model = nullptr;
    OverlayPanel& m_panel;
    RowSwipe* m_gesture = nullptr;
    ClipboardRowDelegate* m_delegate = nullptr;
    bool m_dark = true;

    PageHeader* m_header = nullptr;
    PageCloseButton* m_closeButton = nullptr;
    QWidget* m_divider = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptySubtitle = nullptr;
    QWidget* m_footer = nullptr;
    QList<std::pair<QLabel*, QLabel*>> m_hints; // symbol, text
    ScrollAnimator* m_scroller = nullptr;

    QUuid m_activeId;
    qreal m_heldScroll = 0;
};
