#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class SettingsPageModel;

// The Screenshot History section: the switch that starts and stops screenshot capture, a hint
// beside it while capture is on (how to take one, or that the Desktop cannot be read), and the
// maximum number of screenshots kept. It follows the screenshot manager at once.
class ScreenshotSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit ScreenshotSettingsSection(SettingsPageModel& model, QWidget* parent = nullptr);

    QCheckBox* enabledSwitch() const { return m_switch; }
    QWidget* hint() const { return m_hint; }
    QLabel* hintText() const { return m_hintText; }
    QWidget* limitRow() const { return m_limitRow; }
    QComboBox* maxPicker() const { return m_maxPicker; }

    void applyLook(bool dark);

private:
    void refresh();

    SettingsPageModel& m_model;
    QCheckBox* m_switch = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_hintSymbol = nullptr;
    QLabel* m_hintText = nullptr;
    QWidget* m_limitRow = nullptr;
    QComboBox* m_maxPicker = nullptr;
    bool m_dark = true;
};
