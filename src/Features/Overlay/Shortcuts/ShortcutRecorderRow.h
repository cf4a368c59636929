#pragma once

#include "Features/Overlay/Shortcuts/ShortcutsPageModel.h"
#include "Features/Overlay/Shortcuts/ShortcutsPageStyle.h"

#include <QWidget>

class HotkeyPause;
class QLabel;
class ShortcutRecorder;
class ShortcutStore;

// One global shortcut on the shortcuts page: what it does, and its recorder. Under the label a
// notice says when the keys are held by another program or a chord was not taken. The recorder
// and its clear button show an accent ring while they have the keyboard.
class ShortcutRecorderRow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize recorderSize{140, 22};
    static constexpr int recorderRadius = 5;

    ShortcutRecorderRow(const ShortcutsPageModel::RecorderRow& row, ShortcutsPageModel& model,
                        ShortcutStore& store, HotkeyPause& pause, const ShortcutsPageStyle& style,
                        QWidget* parent = nullptr);

    QString name() const { return m_name; }
    ShortcutRecorder* recorder() const { return m_recorder; }
    QLabel* noticeLabel() const { return m_notice; }

private:
    void refreshNotice();
    void applyRecorderLook();

    QString m_name;
    ShortcutsPageModel& m_model;
    ShortcutsPageStyle m_style;
    ShortcutRecorder* m_recorder = nullptr;
    QLabel* m_notice = nullptr;
};
