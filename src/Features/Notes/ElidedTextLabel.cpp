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

QStringList ElidedTextLabel::layOutLines(int width) const {
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // One paragraph: any line break in the text is shown as a space. A character is at least a pixel
    // wide, so no more than this can ever be shown; laying out the rest of a long note would only
    // cost time on every paint.
    QString text = m_text.left(qsizetype(m_maximumLines) * std::max(width, 256) + 1);
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF metrics(font());
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maximumLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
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
    return heightForLines(int(linesFor(width - m_trailingRoom).size()));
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
