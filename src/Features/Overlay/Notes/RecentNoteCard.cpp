#include "Features/Overlay/Notes/RecentNoteCard.h"

#include "Features/Notes/NoteViewerView.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/TagPillsView.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Views/Style/OverlayPalette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int padding = 10;
constexpr qreal cornerRadius = 10;
constexpr int dateWidth = 72;
// Between the end of the title and the date.
constexpr int dateGap = 8;
constexpr int maxVisibleTags = 3;
} // namespace

RecentNoteCard::RecentNoteCard(const Note& note, bool dark, QWidget* parent)
    : QWidget(parent),
      m_viewer(new NoteViewerView(note.text, baseFontSize, OverlayPalette::primaryText(dark), true, this)),
      m_date(new QLabel(this)), m_tags(new TagPillsView(maxVisibleTags, dark, this)),
      m_dateFade(new QVariantAnimation(this)), m_dark(dark) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);

    // The text takes the row's whole width; the date stands over the end of the first line and
    // takes room from it only while it shows.
    m_viewer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_viewer->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_viewer);
    m_date->setFont(ListStyle::font(11, QFont::Normal, true));
    // The date stays on one line: its box is 72 px, or as wide as a longer date needs.
    m_date->setWordWrap(false);
    m_date->setAttribute(Qt::WA_TransparentForMouseEvents);
    showDate(note);
    m_date->setAlignment(Qt::AlignRight | Qt::AlignTop);

    m_tags->setTags(note.tags);
    connect(m_tags, &TagPillsView::tagTapped, this, &RecentNoteCard::tagTapped);
    column->addWidget(m_tags);

    m_dateFade->setDuration(dateFadeMs);
    m_dateFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_dateFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dateLevel = value.toDouble();
        applyDateColour();
        reserveDateRoom();
        update(); // the fill and the border ease with the date
    });
    applyColours();
}

void RecentNoteCard::setNote(const Note& note) {
    m_viewer->setText(note.text);
    showDate(note);
    if (note.tags != m_tags->tags())
        m_tags->setTags(note.tags);
}

void RecentNoteCard::showDate(const Note& note) {
    const QString text = noteDateText(note);
    if (text == m_date->text())
        return;
    m_date->setText(text);
    const QSize hint = m_date->sizeHint();
    m_date->setFixedSize(std::max(dateWidth, hint.width()), hint.height());
    placeDate();
    reserveDateRoom();
}

void RecentNoteCard::placeDate() {
    m_date->move(width() - padding - m_date->width(), padding);
    m_date->raise();
}

void RecentNoteCard::reserveDateRoom() {
    // While the date is hidden the title runs to the card's edge.
    m_viewer->setFirstLineTrailingRoom(m_dateLevel > 0.0 ? m_date->width() + dateGap : 0);
}

void RecentNoteCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDate();
}

void RecentNoteCard::setLook(bool edited, bool selected, bool hovered) {
    if (edited == m_edited && selected == m_selected && hovered == m_hovered)
        return;
    const bool wasHighlighted = isHighlighted();
    m_edited = edited;
    m_selected = selected;
    m_hovered = hovered;
    applyColours();
    if (isHighlighted() != wasHighlighted) {
        m_dateFade->stop();
        m_dateFade->setStartValue(m_dateLevel);
        m_dateFade->setEndValue(isHighlighted() ? 1.0 : 0.0);
        m_dateFade->start();
    }
    update();
}

void RecentNoteCard::applyColours() {
    const bool dark = m_dark;
    QColor text = OverlayPalette::primaryText(dark);
    text.setAlphaF(m_edited ? 1.0f : 0.77f);
    if (m_viewer->textColor() != text)
        m_viewer->setTextColor(text);
    applyDateColour();
}

void RecentNoteCard::applyDateColour() {
    // The date keeps its place while invisible, so rows do not reflow when it appears.
    QColor date = OverlayPalette::dimmedText(m_dark, 0.6 * 0.85);
    date.setAlphaF(float(date.alphaF() * m_dateLevel));
    QPalette palette = m_date->palette();
    palette.setColor(QPalette::WindowText, date);
    m_date->setPalette(palette);
}

void RecentNoteCard::paintEvent(QPaintEvent*) {
    const bool dark = m_dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    // The highlight eases in and out with the date.
    const double highlight = m_dateLevel;
    ListStyle::paintCard(&painter, card, cornerRadius, 0.12 + (0.25 - 0.12) * highlight, dark);
    if (m_edited)
        ListStyle::paintCard(&painter, card, cornerRadius, 0.08, dark);
    ListStyle::paintOutline(&painter, QRectF(rect()), cornerRadius, dark, m_selected,
                            m_edited ? 1.0 : highlight);
}
