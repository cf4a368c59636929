#include "Features/Overlay/Notes/RecentNoteRow.h"

#include "Features/Overlay/Notes/NoteListStyle.h"
#include "Features/Overlay/Notes/RecentNoteCard.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Platform/Clock.h"
#include "Views/Animation/SpringBackAnimation.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal labelPadding = 12;
constexpr qreal labelSpacing = 6;
constexpr qreal symbolSize = 12;
constexpr qreal liftRise = 2;

QFont labelFont() {
    return NoteListStyle::font(11, QFont::DemiBold);
}
} // namespace

RecentNoteRow::RecentNoteRow(const Note& note, RecentNotesModel* model, Clock& clock, bool dark,
                             QWidget* parent)
    : QWidget(parent), m_noteId(note.id), m_model(model), m_card(new RecentNoteCard(note, dark, this)),
      m_clock(clock), m_dark(dark) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_card, &RecentNoteCard::tagTapped, this, [this](const QString& tag) {
        if (m_model)
            m_model->filterByTag(tag);
    });
}

RecentNoteRow::~RecentNoteRow() = default;

void RecentNoteRow::setLook(bool edited, bool selected, bool hovered) {
    m_card->setLook(edited, selected, hovered);
}

double RecentNoteRow::pinLabelOpacity() const {
    const double threshold = m_gesture.rules().threshold;
    return m_offset < 0 ? std::min(-m_offset / threshold, 1.0) : 0.0;
}

double RecentNoteRow::deleteLabelOpacity() const {
    const double threshold = m_gesture.rules().threshold;
    return m_offset > 0 ? std::min(m_offset / threshold, 1.0) : 0.0;
}

QSize RecentNoteRow::sizeHint() const {
    const int cardWidth =
        width() > 2 * sideHeadroom ? width() - 2 * sideHeadroom : m_card->sizeHint().width();
    return {cardWidth + 2 * sideHeadroom, heightForWidth(cardWidth + 2 * sideHeadroom)};
}

QSize RecentNoteRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

int RecentNoteRow::heightForWidth(int width) const {
    const int cardWidth = std::max(1, width - 2 * sideHeadroom);
    const int card =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    return card + topHeadroom;
}

void RecentNoteRow::resizeEvent(QResizeEvent* event) {
    placeCard();
    // A new width can wrap the preview onto another line: the list asks for the height again.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

QRect RecentNoteRow::restCardRect() const {
    return QRect(sideHeadroom, topHeadroom, std::max(0, width() - 2 * sideHeadroom),
                 std::max(0, height() - topHeadroom));
}

QRectF RecentNoteRow::cardRect() const {
    const QRectF rest = QRectF(restCardRect()).translated(m_offset, -liftRise * m_lift);
    const qreal grow = rest.width() * NoteListStyle::liftGrowth * m_lift / 2;
    return rest.adjusted(-grow, 0, grow, 0);
}

void RecentNoteRow::setLift(double level) {
    if (level == m_lift)
        return;
    m_lift = level;
    placeCard();
}

void RecentNoteRow::placeCard() {
    // The growth is only sideways: a hundredth of a row's height is not a pixel, and re-laying out
    // the text vertically on every frame would make it shimmer.
    m_card->setGeometry(cardRect().toRect());
}

void RecentNoteRow::setOffset(double offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    placeCard();
    update();
}

void RecentNoteRow::paintEvent(QPaintEvent*) {
    const double pin = pinLabelOpacity();
    const double remove = deleteLabelOpacity();
    if (pin <= 0 && remove <= 0)
        return;
    const bool dark = m_dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    QColor text = dark ? QColor(255, 255, 255, 204) : NoteListStyle::secondaryColor(false);
    const QFontMetricsF metrics(labelFont());
    const QRectF area = QRectF(restCardRect()).adjusted(labelPadding, 0, -labelPadding, 0);
    if (pin > 0) {
        painter.setOpacity(pin);
        const QRectF symbol(area.left(), area.center().y() - symbolSize / 2, symbolSize, symbolSize);
        NoteListStyle::paintSymbol(&painter, symbol, QStringLiteral("pin.fill"), NoteListStyle::yellow(dark));
        painter.setPen(text);
        painter.drawText(QRectF(symbol.right() + labelSpacing, area.top(), area.width(), area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pin"));
    }
    if (remove > 0) {
        painter.setOpacity(remove);
        const QRectF symbol(area.right() - symbolSize, area.center().y() - symbolSize / 2, symbolSize,
                            symbolSize);
        NoteListStyle::paintSymbol(&painter, symbol, QStringLiteral("trash.fill"), NoteListStyle::red(dark));
        painter.setPen(text);
        const qreal width = metrics.horizontalAdvance(QStringLiteral("Delete"));
        painter.drawText(QRectF(symbol.left() - labelSpacing - width, area.top(), width, area.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Delete"));
    }
}

void RecentNoteRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_springBack)
        m_springBack->stop();
    m_pressPosition = event->globalPosition();
    m_gesture.press(m_clock.now());
    event->accept();
}

void RecentNoteRow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_gesture.isPressed())
        return QWidget::mouseMoveEvent(event);
    m_gesture.move(event->globalPosition() - m_pressPosition, m_clock.now());
    setOffset(m_gesture.offset());
    event->accept();
}

void RecentNoteRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_gesture.isPressed())
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    const SwipeGesture::Release release =
        m_gesture.release(event->globalPosition() - m_pressPosition, m_clock.now());
    springBack();
    // The model may rebuild the list on this; this row then goes away after the event.
    const QPointer<RecentNotesModel> model = m_model;
    if (!model)
        return;
    switch (release.outcome) {
    case SwipeGesture::Outcome::Tap:
        model->tapNote(m_noteId);
        break;
    case SwipeGesture::Outcome::Right:
        model->deleteNote(m_noteId);
        break;
    case SwipeGesture::Outcome::Left:
        model->pinNote(m_noteId);
        break;
    case SwipeGesture::Outcome::None:
        break;
    }
}

void RecentNoteRow::springBack() {
    if (m_offset == 0.0)
        return;
    if (!m_springBack) {
        m_springBack = SpringBackAnimation::create(this, [this](double offset) { setOffset(offset); });
    }
    m_springBack->stop();
    m_springBack->setStartValue(m_offset);
    m_springBack->start();
}

void RecentNoteRow::enterEvent(QEnterEvent* event) {
    if (m_model)
        m_model->setPointerInside(m_noteId, true);
    QWidget::enterEvent(event);
}

void RecentNoteRow::leaveEvent(QEvent* event) {
    if (m_model)
        m_model->setPointerInside(m_noteId, false);
    QWidget::leaveEvent(event);
}
