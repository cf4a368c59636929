#pragma once

#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"

#include <QHash>
#include <QWidget>

#include <functional>

class ColorScheme;
class EmptyState;
class PageHeader;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class ScreenshotCard;
class ScreenshotPreview;
class WidgetTransition;

// The overlay's screenshot history page: a drag strip, the header with its close button, one of
// three bodies (history off, nothing yet, the two-column grid of cards), the footer of gesture
// hints, and the large preview of a held card over all of it. Everything it decides lives in
// ScreenshotPageModel; it closes only through onClose. Shown, it gives the keyboard to its first
// card (Tab and the arrows go from card to card), or takes it itself while it has none.
class ScreenshotHistoryView : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        ScreenshotManager& manager;
        Clock& clock;
        NotificationCenter& notifications;
        const ColorScheme& scheme;
        // Opens the settings page, where the history is switched on; a click on the switched-off
        // page does it. None: the page only says where to go.
        std::function<void()> openSettings = {};
    };

    ScreenshotHistoryView(const Dependencies& dependencies, std::function<void()> onClose,
                          QWidget* parent = nullptr);
    ~ScreenshotHistoryView() override;

    ScreenshotPageModel& model() { return *m_model; }
    QStackedWidget* body() const { return m_body; }
    QList<ScreenshotCard*> cards() const; // in display order
    ScreenshotPreview* preview() const { return m_preview; }
    EmptyState* state() const { return m_state; }
    QLabel* stateTitle() const;
    QLabel* stateLine() const;
    QWidget* closeButton() const;
    QWidget* footer() const { return m_footer; }
    bool isDark() const { return m_dark; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStateBody();
    QWidget* buildGrid();
    QWidget* buildFooter();
    void refreshBody();
    void refreshCards();
    void refreshPreview(bool animated);
    void takeKeyboard();
    // Gives the keyboard to the card at index in display order; false when there is none there.
    bool focusCard(int index);
    void applyAppearance();
    void restyle();

    std::function<void()> m_onClose;
    std::function<void()> m_openSettings;
    const ColorScheme& m_scheme;
    ScreenshotPageModel* m_model = nullptr;
    bool m_dark = true;

    PageHeader* m_header = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_divider = nullptr;
    QStackedWidget* m_body = nullptr;
    EmptyState* m_state = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_gridContent = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<QUuid, ScreenshotCard*> m_cards;
    QWidget* m_footer = nullptr;
    QList<std::pair<QLabel*, QString>> m_footerIcons;
    QList<QLabel*> m_footerTexts;
    ScreenshotPreview* m_preview = nullptr;
    WidgetTransition* m_previewTransition = nullptr;
};
