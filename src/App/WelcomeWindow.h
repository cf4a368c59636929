#pragma once

#include "Services/Overlay/KeyPanel.h"

#include <functional>

class Defaults;
class QCheckBox;
class QPushButton;

// The first-run panel: welcomes the user and names the capture shortcut. Its "Okay" button runs the
// action it is given; its checkbox stores "showWelcomeAtLaunch" (read as true while it has no value
// at all) and nothing more. Closing it from the window manager (Alt+F4) counts as "Okay".
class WelcomeWindow : public KeyPanel {
    Q_OBJECT
public:
    WelcomeWindow(Defaults& defaults, std::function<void()> onOkay, QWidget* parent = nullptr);

    static constexpr QSize panelSize{480, 400};
    static constexpr QSize contentSize{420, 360};

    QPushButton* okayButton() const { return m_okay; }
    QCheckBox* showAtLaunchBox() const { return m_showAtLaunch; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_onOkay;
    QPushButton* m_okay = nullptr;
    QCheckBox* m_showAtLaunch = nullptr;
};
