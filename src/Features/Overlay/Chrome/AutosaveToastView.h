#pragma once

#include <QWidget>

// The one-time notice that notes are saved automatically. It lets every click through to the
// editor under it.
class AutosaveToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr char message[] = "Auto save, your notes are saved automatically";

    explicit AutosaveToastView(bool darkScheme = true, QWidget* parent = nullptr);

    void setDarkScheme(bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont messageFont() const;

    bool m_dark = true;
};
