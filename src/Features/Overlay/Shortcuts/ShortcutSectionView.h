#pragma once

#include "Features/Overlay/Shortcuts/ShortcutReference.h"
#include "Features/Overlay/Shortcuts/ShortcutsPageStyle.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of the shortcuts page: its upper-case title over its rows. The reference sections
// add badge rows; the recorder section adds its recorder rows.
class ShortcutSectionView : public QWidget {
    Q_OBJECT
public:
    ShortcutSectionView(const QString& title, const ShortcutsPageStyle& style, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void addRow(QWidget* row);
    // A row of keys and what they do.
    void addBadgeRow(const ShortcutBadgeRow& row, int badgeWidth);
    // The badge rows as shown, in order.
    QList<ShortcutBadgeRow> badgeRows() const { return m_badgeRows; }

    // The label of what a row does: wraps onto a second line and is cut after it.
    static QLabel* makeLabel(const QString& text, const QColor& color, QWidget* parent);

private:
    QString m_title;
    ShortcutsPageStyle m_style;
    QVBoxLayout* m_rows = nullptr;
    QList<ShortcutBadgeRow> m_badgeRows;
};
