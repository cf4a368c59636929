/*
 * Shows the shared filter's tag in a centred bar with a Clear button, hiding itself whenever no
 * tag is set. The constructor builds the label and button once; refresh() runs again on every
 * tagChanged and replaces the pill with a new one for the current tag. Clear only calls the
 * filter, and the bar follows through the tagChanged that results.
 */
#include "Features/Overlay/Notes/TagFilterBar.h"

#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagPillView.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TagFilterBar::TagFilterBar(TagFilter* filter, bool dark, QWidget* parent)
    : TagFilterBar(filter, Place::RecentNotes, dark, parent) {}

TagFilterBar::TagFilterBar(TagFilter* filter, Place place, bool dark, QWidget* parent)
    : QWidget(parent), m_filter(filter), m_place(place), m_dark(dark),
      m_label(new QLabel(QStringLiteral("Filtering by tag:"), this)),
      m_clear(new QPushButton(QStringLiteral("Clear"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, place == Place::RecentNotes ? 4 : 0);
    layout->setSpacing(6);
    layout->addStretch(1);
    m_label->setFont(ListStyle::font(11, QFont::Medium));
    layout->addWidget(m_label);
    m_clear->setFlat(true);
    m_clear->setFont(ListStyle::font(11, QFont::Medium));
    m_clear->setCursor(Qt::PointingHandCursor);
    // NoFocus keeps the keyboard where it was when Clear is clicked.
    m_clear->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_clear);
    layout->addStretch(1);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // m_filter is a QPointer, so a click after the filter is destroyed does nothing.
        if (m_filter)
            m_filter->clear();
    });
    connect(filter, &TagFilter::tagChanged, this, &TagFilterBar::refresh);
    refresh();
}

void TagFilterBar::refresh() {
    const bool active = m_filter && m_filter->isActive();
    setVisible(active);
    if (!active)
        return;
    const bool dark = m_dark;
    QColor label = OverlayPalette::secondaryText(dark);
    if (m_place == Place::RecentNotes) {
        label = OverlayPalette::primaryText(dark);
        label.setAlphaF(0.7f);
    }
    m_label->setStyleSheet(QStringLiteral("color: %1").arg(label.name(QColor::HexArgb)));
    m_clear->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }")
            .arg(OverlayPalette::mintText(dark).name()));
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    // The old pill leaves the layout now and is deleted on a later event-loop turn.
    if (m_pill) {
        layout->removeWidget(m_pill);
        m_pill->deleteLater();
    }
    // The pill names the filter as it was set; clicking it does nothing.
    m_pill = new TagPillView(m_filter->tag(), m_dark, this);
    // Inserted right after the label, so the order stays label, pill, Clear between the two
    // stretches.
    layout->insertWidget(layout->indexOf(m_label) + 1, m_pill);
}
