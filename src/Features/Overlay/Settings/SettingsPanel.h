#pragma once

#include "Views/Style/AppearanceMode.h"

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class ClipboardSettingsSection;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class ScreenshotSettingsSection;
class SettingsPageModel;
class StorageSettingsSection;

// The settings column: Feedback, Appearance with the glass opacity, Hints, Recycle Bin, Clipboard
// and Screenshot History (when the app has those histories), the sections that other parts add,
// Storage with its status row, and the version line. Each control acts at once through the page
// model; the panel only shows the model and forwards input.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 540;

    explicit SettingsPanel(SettingsPageModel& model, QWidget* parent = nullptr);

    // Adds a section (its heading and rows) before Storage, after a divider.
    void addSection(QWidget* section);

    QCheckBox* feedbackToggle() const { return m_feedback; }
    QPushButton* appearanceButton(AppearanceMode mode) const;
    QSlider* opacitySlider() const { return m_opacity; }
    QLabel* opacityLabel() const { return m_opacityLabel; }
    QPushButton* resetButton() const { return m_reset; }
    QCheckBox* hintsToggle() const { return m_hints; }
    QLabel* binCountLabel() const { return m_binCount; }
    QPushButton* restoreAllButton() const { return m_restoreAll; }
    QPushButton* emptyBinButton() const { return m_emptyBin; }
    StorageSettingsSection* storageSection() const { return m_storage; }
    ClipboardSettingsSection* clipboardSection() const { return m_clipboard; }     // null without a history
    ScreenshotSettingsSection* screenshotSection() const { return m_screenshots; } // null without one
    QVariantAnimation* resetAnimation() const { return m_resetAnimation; }

private:
    void addFeedback();
    void addAppearance();
    void addHints();
    void addRecycleBin();
    void addFooter();
    void refreshSettings();
    void refreshBin();
    void announceBin();
    void animateReset(double from);

    SettingsPageModel& m_model;
    QVBoxLayout* m_column = nullptr;
    int m_sectionInsertIndex = 0;
    QCheckBox* m_feedback = nullptr;
    QList<QPushButton*> m_segments; // in the order of AppearanceModes::allCases()
    QSlider* m_opacity = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_hints = nullptr;
    QLabel* m_binCount = nullptr;
    QPushButton* m_restoreAll = nullptr;
    QPushButton* m_emptyBin = nullptr;
    ClipboardSettingsSection* m_clipboard = nullptr;
    ScreenshotSettingsSection* m_screenshots = nullptr;
    StorageSettingsSection* m_storage = nullptr;
    QPointer<QVariantAnimation> m_resetAnimation;
};
