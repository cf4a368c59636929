#pragma once

#include <QWidget>

class QLabel;

// The bottom row of the notes page: a fixed line of keyboard hints with a short mint underline.
// The hints are fixed texts; they do not follow a re-recorded global shortcut.
class FooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int underlineWidth = 170;

    explicit FooterView(bool darkScheme = true, QWidget* parent = nullptr);

    void setDarkScheme(bool dark);
    // The hint texts in order, bullets included.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateColours();

    bool m_dark = true;
    QList<QLabel*> m_labels;
};
