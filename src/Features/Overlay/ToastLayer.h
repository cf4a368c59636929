#pragma once

#include "Features/Overlay/ToastModel.h"

#include <QWidget>

#include <array>

class QLabel;
class WidgetTransition;

// Draws the toasts of a ToastModel over the notes page: "Saved" in the bottom-right corner inset by
// 10, "Copied", "Deleted" and "Pinned" inset by 12 from the side and 8 from the bottom, the autosave
// notice and the picture notice centred at the bottom. It takes no clicks.
class ToastLayer : public QWidget {
    Q_OBJECT
public:
    // Toasts come and go with an ease-out of this length, the notice with an ease-in-out.
    static constexpr int toastAnimationMs = 150;
    static constexpr int noticeAnimationMs = 200;

    ToastLayer(ToastModel& model, bool darkScheme, QWidget* parent);

    // The widget drawn for a toast.
    QWidget* toastWidget(ToastModel::Toast toast) const;
    WidgetTransition* transition() const { return m_transition; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutToasts();

    ToastModel& m_model;
    bool m_darkScheme;
    std::array<QWidget*, 6> m_toasts{};
    WidgetTransition* m_transition = nullptr;
};
