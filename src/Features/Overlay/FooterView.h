#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;

// The bottom row of the notes page: a fixed line of keyboard hints with a short mint underline.
// The hints are fixed texts; they do not follow a re-recorded global shortcut.
class FooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int underlineWidth = 170;

    explicit FooterView(bool darkScheme = true, QWidget* parent = nullptr);

    void setDarkScheme(bool dark);
    // Room before the first hint, given up first when the panel is narrow; the underline starts
    // under the first hint.
    void setInset(int inset);
    // The hint texts in order, bullets included.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateColours();

    bool m_dark = true;
    QList<QLabel*> m_labels;
    QSpacerItem* m_inset = nullptr;
};
