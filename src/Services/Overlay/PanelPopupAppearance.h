#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

class MenuEdgeStyle;

// Keeps the overlay panel's own appearance (dark or light, as ColorScheme answers) on what the
// desktop style draws for it: the panel's plain controls, and the context menus, tooltips and
// dialogs opened from inside it, which are windows of their own and would otherwise take the
// desktop's colours. Windows opened from elsewhere (the tray menu) keep the desktop's.
class PanelPopupAppearance : public QObject {
    Q_OBJECT
public:
    explicit PanelPopupAppearance(QWidget& panel, QObject* parent = nullptr);
    ~PanelPopupAppearance() override;

    void setDark(bool dark);
    bool isDark() const { return m_dark; }

    // Whether the window was opened from inside the panel.
    static bool opensFrom(const QWidget* window, const QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    bool m_dark = true;
    QPalette m_palette;
    MenuEdgeStyle* m_menuStyle;
};
