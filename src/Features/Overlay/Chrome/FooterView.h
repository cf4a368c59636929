#pragma once

#include <QWidget>

class HintRow;
class QLabel;
class ShortcutStore;

// The bottom row of the notes page: a line of keyboard hints with a short mint underline. The
// first names the overlay's global shortcut as it is recorded now, and follows it when it changes.
// On a narrow panel the hints that do not fit are left out whole, from the last one back; none is
// ever cut.
class FooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int underlineWidth = 170;

    explicit FooterView(bool darkScheme = true, QWidget* parent = nullptr);

    void setDarkScheme(bool dark);
    // Where the toggle's keys are kept; without it, the hint names Ctrl+Alt+N.
    void setShortcuts(const ShortcutStore* shortcuts);
    // Room before the first hint, kept at every width; the underline starts under the first hint.
    void setInset(int inset);
    // The hint texts in order, bullets included.
    QStringList texts() const;
    // The labels of the hints and bullets, in order.
    QList<QLabel*> labels() const { return m_labels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateColours();
    void updateToggleHint();

    bool m_dark = true;
    HintRow* m_row = nullptr;
    QList<QLabel*> m_labels;
    const ShortcutStore* m_shortcuts = nullptr;
};
