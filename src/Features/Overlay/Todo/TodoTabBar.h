#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class FocusRing;
class QPushButton;
class QVariantAnimation;

// The to-do page's two tabs, "To-Dos" and "Done", of equal width on a faint rounded bar. The
// chosen tab's title is in the accent on a pale accent fill; choosing the other tab cross-fades
// both over 0.15 s. Tab reaches each tab and Space chooses it; the one with the keyboard has an
// accent ring. A screen reader hears a tab list with the chosen tab selected.
class TodoTabBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int switchMs = 150;

    explicit TodoTabBar(QWidget* parent = nullptr);

    QPushButton* todosButton() const { return m_todos; }
    QPushButton* doneButton() const { return m_done; }

    // Which tab is chosen: 0 for "To-Dos", 1 for "Done".
    void setCurrentIndex(int index, bool animate = true);
    int currentIndex() const { return m_index; }
    // From 0 ("To-Dos" fully chosen) to 1 ("Done" fully chosen), eased.
    double doneLevel() const { return m_level; }

    // accentText is the accent as the chosen tab's title: deeper than the accent on a light page.
    // The tabs' focus rings for a dark or a light page.
    void setDark(bool dark);
    void setColors(const QColor& text, const QColor& secondary, const QColor& accent,
                   const QColor& accentText);
    // A tab's title colour at the current point of the fade.
    QColor titleColor(int index) const;

Q_SIGNALS:
    void tabClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double chosen(int index) const;
    void applyTitleColors();

    QPushButton* m_todos;
    QPushButton* m_done;
    QList<FocusRing*> m_rings;
    QVariantAnimation* m_fade;
    int m_index = 0;
    double m_level = 0.0;
    QColor m_text = Qt::white;
    QColor m_secondary;
    QColor m_accent;
    QColor m_accentText;
};
