#pragma once

#include "Services/Overlay/KeyPanel.h"

#include <functional>

class Defaults;
class QCheckBox;
class QLabel;
class QPushButton;
class ShortcutStore;

// The first-run panel: welcomes the user and names the capture shortcut as it is recorded (the
// fallback Ctrl+Alt+N without a store), following it if it changes. Its "Okay" button runs the
// action it is given; its checkbox stores "showWelcomeAtLaunch" (read as true while it has no value
// at all) and nothing more. Closing it from the window manager (Alt+F4) or with Escape counts as
// "Okay". A screen reader hears a window named by its title.
class WelcomeWindow : public KeyPanel {
    Q_OBJECT
public:
    WelcomeWindow(Defaults& defaults, const ShortcutStore* shortcuts, std::function<void()> onOkay,
                  QWidget* parent = nullptr);

    static constexpr QSize panelSize{480, 400};
    static constexpr QSize contentSize{420, 360};

    QPushButton* okayButton() const { return m_okay; }
    QCheckBox* showAtLaunchBox() const { return m_showAtLaunch; }
    QLabel* textLabel() const { return m_text; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateText();

    const ShortcutStore* m_shortcuts;
    std::function<void()> m_onOkay;
    QLabel* m_text = nullptr;
    QPushButton* m_okay = nullptr;
    QCheckBox* m_showAtLaunch = nullptr;
};
