/*
 * Lays out one section as a title label over a vertical stack of rows. Rows come either whole from
 * the caller through addRow, or as badge rows built here from a key badge and a label. Only badge
 * rows are kept in m_badgeRows, so badgeRows lists them alone, in the order added. makeLabel is
 * static so the recorder rows use the same label style.
 */
#include "Features/Overlay/Shortcuts/ShortcutSectionView.h"

#include "Features/Overlay/Shortcuts/KeyBadge.h"
#include "Views/Style/OverlayPalette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTitleSpacing = 14;
constexpr int kRowSpacing = 12;
constexpr int kRowInnerSpacing = 16;

} // namespace

ShortcutSectionView::ShortcutSectionView(const QString& title, const ShortcutsPageStyle& style,
                                         QWidget* parent)
    : QWidget(parent), m_title(title), m_style(style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTitleSpacing);
    auto* heading = new QLabel(title, this);
    heading->setFont(ShortcutsPageStyle::sectionTitleFont());
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(OverlayPalette::css(style.sectionTitle)));
    heading->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(heading);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(kRowSpacing);
    layout->addLayout(m_rows);
}

void ShortcutSectionView::addRow(QWidget* row) {
    // Reparents the row so the section owns and deletes it; the caller may pass a widget with no
    // parent.
    row->setParent(this);
    m_rows->addWidget(row);
}

void ShortcutSectionView::addBadgeRow(const ShortcutBadgeRow& row, int badgeWidth) {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowInnerSpacing);
    // The caller passes the same width for every badge, so the description labels line up across
    // rows and sections.
    layout->addWidget(new KeyBadge(row.keys, badgeWidth, m_style, line), 0, Qt::AlignVCenter);
    layout->addWidget(makeLabel(row.description, m_style.label, line), 1, Qt::AlignVCenter);
    m_rows->addWidget(line);
    m_badgeRows.append(row);
}

QLabel* ShortcutSectionView::makeLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ShortcutsPageStyle::labelFont());
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OverlayPalette::css(color)));
    // At most two lines, measured as the label measures its wrapped lines.
    label->setMaximumHeight(
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("X\nX"))
            .height());
    return label;
}
