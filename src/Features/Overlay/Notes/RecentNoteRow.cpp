/*
 * Lays out a RecentNoteCard by hand inside the headroom, moving it with the RowSwipe's offset and
 * the lift level while the swipe labels are painted on the row behind it. Press, move and release
 * feed the RowSwipe; its released outcome and the card's tag taps, hover changes are passed to the
 * model by note id. The row's height is the card's height for its width plus topHeadroom. The
 * model is held through a QPointer, so calls made after the model has gone do nothing.
 */
#include "Features/Overlay/Notes/RecentNoteRow.h"

#include "Features/Overlay/Notes/NoteListActions.h"
#include "Features/Overlay/Notes/RecentNoteCard.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/SpokenRow.h"
#include "Platform/Clock.h"
#include "Views/Controls/AccessibleRoles.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Pixels the card rises at full lift, scaled by m_lift.
constexpr qreal liftRise = 2;

QFont labelFont() {
    return ListStyle::font(11, QFont::DemiBold);
}
} // namespace

RecentNoteRow::RecentNoteRow(const Note& note, RecentNotesModel* model, Clock& clock, bool dark,
                             QWidget* parent)
    : QWidget(parent), m_note(note), m_model(model), m_card(new RecentNoteCard(note, dark, this)),
      m_dark(dark), m_swipe(new RowSwipe(SwipeGesture::recentNoteRow(), clock, this)) {
    AccessibleRoles::markRow(this);
    nameForReaders();
    // Each drag step moves the card and repaints the labels that fade in behind it.
    connect(m_swipe, &RowSwipe::offsetChanged, this, [this] {
        placeCard();
        update();
    });
    connect(m_swipe, &RowSwipe::released, this, &RecentNoteRow::act);
    setAttribute(Qt::WA_Hover);
    // Fixed vertically: the list sizes the row from sizeHint(), which follows the width through
    // heightForWidth().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_card, &RecentNoteCard::tagTapped, this, [this](const QString& tag) {
        if (m_model)
            m_model->filterByTag(tag);
    });
}

RecentNoteRow::~RecentNoteRow() = default;

void RecentNoteRow::setNote(const Note& note) {
    // A row shows one note for its whole life; an equal state returns early so nothing is redone.
    Q_ASSERT(note.id == m_note.id);
    if (note == m_note)
        return;
    m_note = note;
    m_card->setNote(note);
    nameForReaders();
}

void RecentNoteRow::setLook(bool edited, bool selected, bool hovered) {
    m_card->setLook(edited, selected, hovered);
    // The keys act on the selected note.
    AccessibleRoles::setRowState(this, selected, selected);
}

void RecentNoteRow::nameForReaders() {
    setAccessibleName(SpokenRow::noteName(m_note));
    setAccessibleDescription(SpokenRow::notePreview(m_note));
}

QSize RecentNoteRow::sizeHint() const {
    // Before the row has a usable width (6 px or less), the card's own hint decides. With a width
    // of 300 the card gets 294 and the hint is 300 wide.
    const int cardWidth =
        width() > 2 * sideHeadroom ? width() - 2 * sideHeadroom : m_card->sizeHint().width();
    return {cardWidth + 2 * sideHeadroom, heightForWidth(cardWidth + 2 * sideHeadroom)};
}

QSize RecentNoteRow::minimumSizeHint() const {
    // Zero minimum width lets the list narrow the row freely.
    return {0, sizeHint().height()};
}

int RecentNoteRow::heightForWidth(int width) const {
    // Clamped to 1 so a very narrow row never asks the card for its height at zero or a negative
    // width; only topHeadroom is added, not a bottom margin.
    const int cardWidth = std::max(1, width - 2 * sideHeadroom);
    const int card =
        m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    return card + topHeadroom;
}

bool RecentNoteRow::event(QEvent* event) {
    // The card asks for another size (its note changed in place: another line, tags shown or
    // gone); the card is placed by hand, so the row passes the request on to the list.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void RecentNoteRow::resizeEvent(QResizeEvent* event) {
    placeCard();
    // A new width can wrap the preview onto another line: the list asks for the height again.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

QRect RecentNoteRow::restCardRect() const {
    // For a 300×80 row this is (3, 2, 294, 78).
    return QRect(sideHeadroom, topHeadroom, std::max(0, width() - 2 * sideHeadroom),
                 std::max(0, height() - topHeadroom));
}

QRectF RecentNoteRow::cardRect() const {
    // The drag moves the card sideways and the lift raises it by up to liftRise. The rect then
    // widens by half of liftGrowth × width × lift on each side, keeping it centred.
    const QRectF rest = QRectF(restCardRect()).translated(m_swipe->offset(), -liftRise * m_lift);
    const qreal grow = rest.width() * ListStyle::liftGrowth * m_lift / 2;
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

void RecentNoteRow::paintEvent(QPaintEvent*) {
    const bool dark = m_dark;
    QPainter painter(this);
    // Labels are drawn at the rest position; the card, a child widget, paints over them as it
    // slides off.
    SwipeLabels::paint(&painter, QRectF(restCardRect()), m_swipe->offset(), m_swipe->threshold(),
                       NoteListActions::swipeLabels(labelFont(), ListStyle::swipeLabelText(dark), dark));
}

void RecentNoteRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_swipe->press(event->globalPosition());
    event->accept();
}

void RecentNoteRow::mouseMoveEvent(QMouseEvent* event) {
    // A move the swipe does not claim goes on to the base class.
    if (!m_swipe->move(event->globalPosition()))
        return QWidget::mouseMoveEvent(event);
    event->accept();
}

void RecentNoteRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no matching press is not treated as a swipe.
    if (event->button() != Qt::LeftButton || !m_swipe->isPressed())
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    m_swipe->release(event->globalPosition());
}

void RecentNoteRow::act(SwipeGesture::Outcome outcome) {
    // The list may drop this row on this; it then goes away after the event.
    const QPointer<RecentNotesModel> model = m_model;
    const QUuid id = m_note.id;
    if (!model)
        return;
    switch (outcome) {
    case SwipeGesture::Outcome::Tap:
        model->tapNote(id);
        break;
    case SwipeGesture::Outcome::Right:
        model->deleteNote(id);
        break;
    case SwipeGesture::Outcome::Left:
        model->pinNote(id);
        break;
    case SwipeGesture::Outcome::None:
        break;
    }
}

void RecentNoteRow::enterEvent(QEnterEvent* event) {
    // The model keeps hover by note id, so the highlight can follow the note when rows are
    // rebuilt.
    if (m_model)
        m_model->setPointerInside(m_note.id, true);
    QWidget::enterEvent(event);
}

void RecentNoteRow::leaveEvent(QEvent* event) {
    if (m_model)
        m_model->setPointerInside(m_note.id, false);
    QWidget::leaveEvent(event);
}
