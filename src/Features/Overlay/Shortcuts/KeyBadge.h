#pragma once

#include "Features/Overlay/Shortcuts/ShortcutsPageStyle.h"

#include <QWidget>

// The rounded badge that shows a row's keys, as wide as the page says whatever its text: a text
// too long for it is elided rather than widening it.
class KeyBadge : public QWidget {
    Q_OBJECT
public:
    KeyBadge(const QString& text, int width, const ShortcutsPageStyle& style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

    // The width that fits every text at the badge's font, kept within the style's bounds.
    static int widthFor(const QStringList& texts);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_fill;
    QColor m_outline;
    QColor m_textColor;
};
