#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QVariantAnimation;

// The to-do page's "Add a task…" field on its rounded box. While the page says the field has the
// focus, the box is filled a little stronger and ringed in the keyboard's focus ring colour; the
// change eases over 0.15 s.
class TodoInputBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int focusFadeMs = 150;

    explicit TodoInputBox(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

    void setFocusedLook(bool focused);
    bool hasFocusedLook() const { return m_focused; }
    // From 0 (at rest) to 1 (focused look), eased.
    double focusLevel() const { return m_level; }

    void setColors(const QColor& text, const QColor& secondary, const QColor& ring);
    // The box's fill and ring at the current level.
    QColor fillColor() const;
    QColor ringColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field;
    QVariantAnimation* m_fade;
    bool m_focused = false;
    double m_level = 0.0;
    QColor m_secondary;
    QColor m_ring;
};
