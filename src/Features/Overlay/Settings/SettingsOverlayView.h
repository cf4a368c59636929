#pragma once

#include "Features/Overlay/Settings/SettingsPageModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class GlassBackgroundView;
class OverlayAppearance;
class OverlayPanel;
class QLabel;
class PageCloseButton;
class PageHeader;
class QScrollArea;
class QToolButton;
class SettingsPanel;

// The overlay's settings page: a drag strip, the title "Settings" with its subtitle and close
// button, a divider and the scrolling settings column. Closing it (close button, Escape) calls
// onClose, which goes back to the notes page; the page never hides the overlay. It asks the panel
// for the keyboard each time it is shown, and follows a new colour scheme at once.
class SettingsOverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr double glassCornerRadius = 16.0;

    struct Dependencies {
        SettingsPageModel::Dependencies model;
        OverlayPanel& panel; // asked for the keyboard when the page is shown
        OverlayAppearance& appearance;
    };

    SettingsOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                        QWidget* parent = nullptr);
    ~SettingsOverlayView() override;

    SettingsPageModel& model() { return *m_model; }
    SettingsPanel* panel() const { return m_panel; }
    GlassBackgroundView* glass() const { return m_glass; }
    PageCloseButton* closeButton() const { return m_closeButton; }
    QScrollArea* scrollArea() const { return m_scroll; }
    bool isDark() const { return m_dark.value_or(true); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    void applyLook();
    void paintCloseButton();

    std::function<void()> m_onClose;
    OverlayPanel* m_overlayPanel = nullptr;
    SettingsPageModel* m_model = nullptr;
    GlassBackgroundView* m_glass = nullptr;
    SettingsPanel* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageHeader* m_header = nullptr;
    PageCloseButton* m_closeButton = nullptr;
    std::optional<bool> m_dark;
    // The Storage section was in view when the status line came or went: the end stays in view.
    bool m_keepEndInView = false;
};
