/*
 * Lays hints and their separators out by hand: arrange() counts the leading hints whose widths fit
 * the contents rect, places those left to right (or centred) at their size hints, vertically
 * centred, and hides the rest; it reruns on resize, on margin, layout and show events and after
 * each change of hints or spacing.
 */
#include "Views/Controls/HintRow.h"

#include <QEvent>

#include <algorithm>

HintRow::HintRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HintRow::addHint(QWidget* hint, QWidget* separator) {
    // The first hint has nothing before it, so its separator is hidden and not kept.
    if (separator && m_entries.isEmpty()) {
        separator->hide();
        separator = nullptr;
    }
    for (QWidget* widget : {separator, hint}) {
        if (widget)
            widget->setParent(this);
    }
    m_entries.append(Entry{hint, separator});
    updateGeometry();
    arrange();
}

void HintRow::setSpacing(int spacing) {
    m_spacing = spacing;
    // Spacing enters sizeHint(), so the parent layout is told; alignment does not, so
    // setHorizontalAlignment() only rearranges.
    updateGeometry();
    arrange();
}

void HintRow::setHorizontalAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    arrange();
}

QList<QWidget*> HintRow::hints() const {
    QList<QWidget*> result;
    for (const Entry& entry : m_entries)
        result.append(entry.hint);
    return result;
}

int HintRow::contentHeight() const {
    int height = 0;
    for (const Entry& entry : m_entries) {
        // Hidden hints count too, so the height stays the same as hints hide and show.
        height = std::max(height, entry.hint->sizeHint().height());
        if (entry.separator)
            height = std::max(height, entry.separator->sizeHint().height());
    }
    return height;
}

QSize HintRow::sizeHint() const {
    int width = 0;
    for (const Entry& entry : m_entries) {
        if (entry.separator)
            width += entry.separator->sizeHint().width() + m_spacing;
        width += entry.hint->sizeHint().width() + (width > 0 ? m_spacing : 0);
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), contentHeight() + margins.top() + margins.bottom()};
}

QSize HintRow::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // No width beyond the margins: a narrow parent can squeeze the row, and arrange() hides
    // whatever no longer fits.
    return {margins.left() + margins.right(), contentHeight() + margins.top() + margins.bottom()};
}

bool HintRow::event(QEvent* event) {
    // A hint's text or font changed, or the margins did: what fits may have. A hint changed while
    // the row was hidden asked for nothing (Qt posts no layout request to a hidden parent), so
    // showing the row looks again too.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ContentsRectChange ||
        event->type() == QEvent::Show) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void HintRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void HintRow::arrange() {
    if (m_arranging)
        return;
    m_arranging = true;
    const QRect area = contentsRect();
    // The leading hints that fit whole, each with the separator before it.
    int used = 0;
    int shown = 0;
    for (const Entry& entry : std::as_const(m_entries)) {
        int needed = entry.hint->sizeHint().width();
        if (shown > 0)
            needed += m_spacing + (entry.separator ? entry.separator->sizeHint().width() + m_spacing : 0);
        // Stops at the first hint that does not fit, so a shorter one after it stays hidden as
        // well. With width 200, spacing 8, hints of 60 and separators of 6: 60, then 8 + 6 + 8 +
        // 60 = 82 (142 used), then 224 > 200, so two show.
        if (used + needed > area.width())
            break;
        used += needed;
        ++shown;
    }
    m_shown = shown;
    int x = area.left();
    if (m_alignment & Qt::AlignHCenter)
        x += (area.width() - used) / 2;
    const auto place = [&](QWidget* widget) {
        const QSize size = widget->sizeHint();
        widget->setGeometry(x, area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        // The step after each widget matches the spacing counted in the fit loop above.
        x += size.width() + m_spacing;
    };
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        const bool show = i < shown;
        if (entry.separator) {
            if (show)
                place(entry.separator);
            entry.separator->setVisible(show);
        }
        if (show)
            place(entry.hint);
        entry.hint->setVisible(show);
    }
    m_arranging = false;
}
