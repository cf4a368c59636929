#pragma once

#include "Features/Overlay/Chrome/ToastModel.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class WidgetTransition;

// Draws the toasts of a ToastModel over the notes page, on solid pills that rest above the page's
// footer (never over its hints): "Saved" in the bottom-right corner inset by 10, "Copied", "Deleted"
// and "Pinned" inset by 12 from the side and 8 from the footer, the autosave notice and the picture
// notice centred above the footer. It takes no clicks.
class ToastLayer : public QWidget {
    Q_OBJECT
public:
    // Toasts come and go with an ease-out of this length, the notice with an ease-in-out.
    static constexpr int toastAnimationMs = 150;
    static constexpr int noticeAnimationMs = 200;

    ToastLayer(ToastModel& model, bool darkScheme, QWidget* parent);

    // The toasts rest above this widget's top edge while it shows (the notes page's footer).
    void keepClearOf(QWidget* footer);
    // The widget drawn for a toast.
    QWidget* toastWidget(ToastModel::Toast toast) const;
    WidgetTransition* transition() const { return m_transition; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutToasts();
    // Where the toasts' bottom margins are measured from: the footer's top, or the bottom edge.
    int restingLine() const;

    ToastModel& m_model;
    bool m_darkScheme;
    std::array<QWidget*, 6> m_toasts{};
    WidgetTransition* m_transition = nullptr;
    QPointer<QWidget> m_footer;
};
