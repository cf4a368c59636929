/*
 * Builds the card for one recent note: a plain-text title and a preview capped at two wrapped
 * lines, beside a fixed-width date column, with the tag pills below. setLook stores the edited,
 * selected and hovered flags; only when one of them changes does it recolour the labels through
 * applyColours and repaint. paintEvent draws the background and outline from the same flags. Taps
 * on the pills are re-emitted as the card's own tagTapped signal.
 */
#include "Features/Overlay/RecentNoteCard.h"

#include "Features/Notes/NoteViewerModel.h"
#include "Features/Overlay/NoteDateText.h"
#include "Features/Overlay/NoteListStyle.h"
#include "Features/Overlay/TagPillsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int padding = 10;
constexpr qreal cornerRadius = 10;
constexpr int dateWidth = 72;
constexpr int maxVisibleTags = 3;
constexpr qreal baseFontSize = 13;

QString colourStyle(QColor colour) {
    return QStringLiteral("color: %1").arg(colour.name(QColor::HexArgb));
}
} // namespace

RecentNoteCard::RecentNoteCard(const Note& note, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_preview(new QLabel(this)),
      m_date(new QLabel(noteDateText(note), this)), m_tags(new TagPillsView(maxVisibleTags, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    m_title->setText(NoteViewerModel::title(note.text));
    m_title->setFont(NoteListStyle::font(baseFontSize, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy lets the layout shrink the label below its text width, so a
    // long title does not widen the card.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_title);
    const QString preview = NoteViewerModel::preview(note.text);
    m_preview->setText(preview);
    m_preview->setFont(NoteListStyle::font(baseFontSize - 1));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The cap is two lines of the preview's own font: with a line spacing of 16 px the label is at
    // most 32 px tall.
    m_preview->setMaximumHeight(m_preview->fontMetrics().lineSpacing() * 2);
    // An empty preview is hidden so the column keeps no blank gap under the title.
    m_preview->setVisible(!preview.isEmpty());
    text->addWidget(m_preview);
    top->addLayout(text, 1);
    top->addSpacing(8);
    m_date->setFont(NoteListStyle::font(11, QFont::Normal, true));
    m_date->setFixedWidth(dateWidth);
    m_date->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Like the box it sits in, a long date wraps rather than being cut.
    m_date->setWordWrap(true);
    top->addWidget(m_date, 0, Qt::AlignTop);
    column->addLayout(top);

    m_tags->setTags(note.tags);
    connect(m_tags, &TagPillsView::tagTapped, this, &RecentNoteCard::tagTapped);
    column->addWidget(m_tags);
    // Colours must be applied here: setLook returns early while the flags still match their false
    // defaults, so a first setLook(false, false, false) would apply nothing.
    applyColours();
}

void RecentNoteCard::setLook(bool edited, bool selected, bool hovered) {
    if (edited == m_edited && selected == m_selected && hovered == m_hovered)
        return;
    m_edited = edited;
    m_selected = selected;
    m_hovered = hovered;
    applyColours();
    update();
}

void RecentNoteCard::applyColours() {
    const bool dark = NoteListStyle::isDark();
    QColor text = NoteListStyle::primaryColor(dark);
    // Only the note loaded in the editor has fully opaque text; every other card dims it to 77 %.
    text.setAlphaF(m_edited ? 1.0f : 0.77f);
    m_title->setStyleSheet(colourStyle(text));
    m_preview->setStyleSheet(colourStyle(text));
    // The date keeps its place while invisible, so rows do not reflow when it appears.
    QColor date = NoteListStyle::primaryColor(dark);
    // The date's alpha is 0.51 (0.6 × 0.85) while the card is selected or hovered, and 0
    // otherwise.
    date.setAlphaF(isHighlighted() ? 0.6f * 0.85f : 0.0f);
    m_date->setStyleSheet(colourStyle(date));
}

void RecentNoteCard::paintEvent(QPaintEvent*) {
    const bool dark = NoteListStyle::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 0.6 px inset keeps the antialiased border inside the widget's rect, so its outer edge is
    // not clipped.
    const QRectF card = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    NoteListStyle::paintCard(&painter, card, cornerRadius, isHighlighted() ? 0.25 : 0.12, dark);
    if (m_edited)
        NoteListStyle::paintCard(&painter, card, cornerRadius, 0.08, dark);
    if (m_edited || isHighlighted()) {
        QColor border = NoteListStyle::mint(dark);
        border.setAlphaF(0.6f);
        QPainterPath path;
        path.addRoundedRect(card, cornerRadius, cornerRadius);
        painter.setPen(QPen(border, 1.2));
        painter.drawPath(path);
    }
}
