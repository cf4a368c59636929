#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class SettingsPageModel;

// The Clipboard section: how long unpinned copies are kept, what that means, and emptying the
// whole history (reported in the status row at the end of the page).
class ClipboardSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit ClipboardSettingsSection(SettingsPageModel& model, QWidget* parent = nullptr);

    QComboBox* retentionPicker() const { return m_retention; }
    QLabel* description() const { return m_description; }
    QPushButton* clearButton() const { return m_clear; }

private:
    void refresh();

    SettingsPageModel& m_model;
    QComboBox* m_retention = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_clear = nullptr;
};
