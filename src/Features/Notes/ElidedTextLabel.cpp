#include "Features/Notes/ElidedTextLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

ElidedTextLabel::ElidedTextLabel(int maximumLines, QWidget* parent)
    : QWidget(parent), m_color(palette().color(QPalette::WindowText)),
      m_maximumLines(std::max(1, maximumLines)) {
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedTextLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_layouts = {};
    m_lineCounts = {};
    updateGeometry();
    update();
}

void ElidedTextLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ElidedTextLabel::setExtraLineSpacing(qreal spacing) {
    m_extraSpacing = spacing;
    updateGeometry();
    update();
}

QStringList ElidedTextLabel::linesFor(int width) const {
    for (const Layout& known : m_layouts) {
        if (known.width == width)
            return known.lines;
    }
    Layout& layout = m_layouts[m_nextLayout];
    m_nextLayout = (m_nextLayout + 1) % m_layouts.size();
    layout = {width, layOutLines(width)};
    return layout.lines;
}

int ElidedTextLabel::lineCountFor(int width) const {
    if (m_text.isEmpty() || width <= 0)
        return 0;
    if (m_maximumLines == 1)
        return 1;
    for (const Layout& known : m_layouts) {
        if (known.width == width)
            return int(known.lines.size());
    }
    for (const LineCount& known : m_lineCounts) {
        if (known.width == width)
            return known.lines;
    }
    LineCount& count = m_lineCounts[m_nextLineCount];
    m_nextLineCount = (m_nextLineCount + 1) % m_lineCounts.size();
    count = {width, int(wrap(width, Purpose::count).lines.size())};
    return count.lines;
}

ElidedTextLabel::Wrapped ElidedTextLabel::wrap(int width, Purpose purpose) const {
    // A character is at least a pixel wide, so no more than this can ever be shown; laying out the
    // rest of a long note would only cost time on every paint.
    const qsizetype bound = qsizetype(m_maximumLines) * std::max(width, 256) + 1;
    // Most text takes well over 4 pixels a character: a first guess that is nearly always enough,
    // doubled when it is not. A count needs only the start of the last line.
    const int lines = purpose == Purpose::count ? m_maximumLines - 1 : m_maximumLines;
    qsizetype length = qsizetype(lines) * (width / 4 + 8) + 8;
    while (true) {
        length = std::min(length, bound);
        Wrapped wrapped = wrapPrefix(width, length, purpose);
        if (wrapped.complete || length == bound)
            return wrapped;
        length *= 2;
    }
}

ElidedTextLabel::Wrapped ElidedTextLabel::wrapPrefix(int width, qsizetype length, Purpose purpose) const {
    Wrapped wrapped;
    // One paragraph: any line break in the text is shown as a space.
    wrapped.text = m_text.left(length);
    for (QChar& c : wrapped.text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    QTextLayout layout(wrapped.text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    while (wrapped.lines.size() < m_maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        wrapped.lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // More text can change nothing once all of it is in. Nor, once every line has begun, the
    // number of lines; nor the lines themselves once the last one broke before the end of what was
    // laid out: the lines before it are settled, and what follows its start is already wider than
    // the line, so it is cut with an ellipsis at the same place.
    const bool allIn = length >= m_text.size();
    const bool full = wrapped.lines.size() == m_maximumLines;
    const bool lastLineBroke =
        full && wrapped.lines.last().first + wrapped.lines.last().second < wrapped.text.size();
    wrapped.complete = allIn || (purpose == Purpose::count ? full : lastLineBroke);
    return wrapped;
}

QStringList ElidedTextLabel::layOutLines(int width) const {
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const Wrapped wrapped = wrap(width, Purpose::draw);
    const QFontMetricsF metrics(font());
    for (const auto& [start, length] : wrapped.lines) {
        if (lines.size() == m_maximumLines - 1) {
            lines.append(metrics.elidedText(wrapped.text.mid(start), Qt::ElideRight, width));
            break;
        }
        lines.append(wrapped.text.mid(start, length));
    }
    return lines;
}

void ElidedTextLabel::setTrailingRoom(int room) {
    room = std::max(0, room);
    if (room == m_trailingRoom)
        return;
    m_trailingRoom = room;
    updateGeometry();
    update();
}

QStringList ElidedTextLabel::visibleLines() const {
    return linesFor(width() - m_trailingRoom);
}

int ElidedTextLabel::heightForLines(int lines) const {
    if (lines <= 0)
        return 0;
    const QFontMetrics metrics(font());
    return qCeil(lines * metrics.height() + (lines - 1) * m_extraSpacing);
}

int ElidedTextLabel::heightForWidth(int width) const {
    return heightForLines(lineCountFor(width - m_trailingRoom));
}

QSize ElidedTextLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text.left(80)), heightForLines(m_text.isEmpty() ? 0 : 1));
}

QSize ElidedTextLabel::minimumSizeHint() const {
    return QSize(0, heightForLines(m_text.isEmpty() ? 0 : 1));
}

void ElidedTextLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_layouts = {};
        m_lineCounts = {};
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void ElidedTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // Each text runs from its own side: Arabic or Hebrew from the right, as in the editor.
    const int flags = isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::TextForceRightToLeft
                                      : Qt::AlignLeft | Qt::TextForceLeftToRight;
    qreal y = 0;
    for (const QString& line : visibleLines()) {
        painter.drawText(QRectF(0, y, width(), metrics.height()), flags | Qt::AlignTop, line);
        y += metrics.height() + m_extraSpacing;
    }
}
