/*
 * Draws one screenshot cell and routes its pointer and key input into ScreenshotPageModel, which
 * owns the swipe offset, the reveal opacities, the hovered index and the card's actions. The card
 * copies only the pin state, the time text and the thumbnail from the model's item in refresh().
 * The model's cardChanged signal repaints the matching card, and hoveredIndexChanged drives a
 * hover animation whose level scales and outlines the thumbnail. A press records the global
 * position. Each move sends the translation to the model, unless it starts a drag-out, and the
 * release hands over the final translation.
 */
#include "Features/Overlay/Screenshots/ScreenshotCard.h"

#include "Features/Overlay/Screenshots/ScreenshotLook.h"
#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr double cornerRadius = 8.0;
constexpr int timeFontSize = 10;

} // namespace

ScreenshotCard::ScreenshotCard(ScreenshotPageModel& model, const QUuid& id, QWidget* parent)
    : QWidget(parent), m_model(model), m_id(id) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccessibleRoles::markRow(this);
    setFocusPolicy(Qt::TabFocus);
    // The ring starts with m_dark's default of true; setDark passes later changes on to it.
    m_ring = new FocusRing(this, m_dark, cornerRadius);
    m_hover = new QVariantAnimation(this);
    m_hover->setDuration(hoverMs);
    m_hover->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverLevel = value.toDouble();
        update();
    });
    // The model broadcasts changes for every card; only the card with the matching id repaints.
    connect(&m_model, &ScreenshotPageModel::cardChanged, this, [this](const QUuid& changed) {
        if (changed == m_id)
            update();
    });
    connect(&m_model, &ScreenshotPageModel::hoveredIndexChanged, this,
            [this](int index) { animateHover(index == m_index); });
    refresh();
}

void ScreenshotCard::setDark(bool dark) {
    m_dark = dark;
    m_ring->setDark(dark);
    update();
}

void ScreenshotCard::refresh() {
    // If the model no longer knows this id, the card keeps its old values.
    const std::optional<ScreenshotItem> item = m_model.item(m_id);
    if (!item)
        return;
    m_pinned = item->isPinned;
    m_time = m_model.timeText(*item);
    setAccessibleName(m_model.spokenName(*item));
    // The thumbnail is taken only while the card has none, so later refreshes keep the first
    // non-null picture.
    if (m_picture.isNull())
        m_picture = item->thumbnail;
    update();
}

QSize ScreenshotCard::sizeHint() const {
    // The height is the thumbnail, the spacing, one line of the time font and 2 px: with a 13 px
    // line, 130 + 6 + 13 + 2 = 151. The width of 160 is only a hint, because the policy is
    // Expanding.
    return QSize(160,
                 thumbnailHeight + spacing + QFontMetrics(ScreenshotLook::font(timeFontSize)).height() + 2);
}

QSize ScreenshotCard::minimumSizeHint() const {
    // A width of 10 lets the grid's columns squeeze far below 160, while the height stays fixed.
    return QSize(10, sizeHint().height());
}

double ScreenshotCard::drawnOffset() const {
    return m_model.drawnOffset(m_id);
}

void ScreenshotCard::animateHover(bool hovered) {
    const double target = hovered ? 1.0 : 0.0;
    // Nothing restarts when the level already sits at the target and no animation runs. A running
    // animation restarts from the current level, so a reversal does not jump.
    if (m_hoverLevel == target && m_hover->state() != QAbstractAnimation::Running)
        return;
    m_hover->stop();
    m_hover->setStartValue(m_hoverLevel);
    m_hover->setEndValue(target);
    m_hover->start();
}

void ScreenshotCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    const double offset = drawnOffset();
    // The reveal is painted first and is not shifted, so the card, drawn at the offset, uncovers
    // it.
    if (offset != 0.0)
        paintReveal(painter, area);

    painter.save();
    painter.translate(offset, 0.0);
    painter.fillRect(area, OverlayPalette::screenshotCardFill(m_dark));
    paintThumbnail(painter, QRectF(0, 0, area.width(), thumbnailHeight));

    painter.setPen(OverlayPalette::dimmedText(m_dark, 0.5));
    painter.setFont(ScreenshotLook::font(timeFontSize));
    painter.drawText(
        QRectF(0, thumbnailHeight + spacing, area.width(), area.height() - thumbnailHeight - spacing),
        Qt::AlignHCenter | Qt::AlignTop, m_time);
    painter.restore();
}

void ScreenshotCard::paintReveal(QPainter& painter, const QRectF& area) {
    // The left half holds the delete symbol and the right half the pin or unpin symbol, each faded
    // by its own opacity from the model; a half with opacity 0 or less is skipped.
    const double half = area.width() / 2.0;
    const auto paintHalf = [&](const QRectF& part, const QColor& fill, const QString& symbol, double opacity,
                               bool leading) {
        if (opacity <= 0.0)
            return;
        painter.save();
        painter.setOpacity(opacity);
        QPainterPath clip;
        clip.addRoundedRect(part, cornerRadius, cornerRadius);
        painter.fillPath(clip, OverlayPalette::withAlpha(fill, 0.8));
        const QPixmap icon = ScreenshotLook::symbol(symbol, 16, Qt::white, devicePixelRatioF());
        // The 16 px icon sits 12 px in from the outer edge of its half, and is centred vertically
        // by subtracting 8, half its height.
        const double x = leading ? part.left() + 12 : part.right() - 12 - 16;
        painter.drawPixmap(QPointF(x, part.center().y() - 8), icon);
        painter.restore();
    };
    paintHalf(QRectF(area.left(), area.top(), half, area.height()), OverlayPalette::red(false),
              QStringLiteral("trash.fill"), m_model.deleteRevealOpacity(m_id), true);
    paintHalf(QRectF(area.left() + half, area.top(), half, area.height()), OverlayPalette::green(false),
              m_pinned ? QStringLiteral("pin.slash.fill") : QStringLiteral("pin.fill"),
              m_model.pinRevealOpacity(m_id), false);
}

void ScreenshotCard::paintThumbnail(QPainter& painter, const QRectF& frameArea) {
    const double level = m_hoverLevel;
    // The thumbnail is scaled about the frame's centre by up to 2 %: at level 0.5 the scale is
    // 1.01.
    const double scale = 1.0 + 0.02 * level;
    painter.save();
    painter.translate(frameArea.center());
    painter.scale(scale, scale);
    painter.translate(-frameArea.center());
    const QRectF frame = frameArea.adjusted(1, 1, -1, -1);

    // A soft shadow without offset: a few widening rings, fainter outwards.
    const double shadowRadius = 3.0 + 3.0 * level;
    // At level 0 the rings reach 1, 2 and 3 px out, each with alpha 255 × 0.08 / 3 ≈ 7. At level 1
    // they reach 2, 4 and 6 px, each with ≈ 13. The rings overlap, so the area nearest the frame
    // is darkest.
    const double shadowAlpha = 0.08 + 0.07 * level;
    painter.setPen(Qt::NoPen);
    for (int ring = 1; ring <= 3; ++ring) {
        const double grow = shadowRadius * ring / 3.0;
        QPainterPath shadow;
        shadow.addRoundedRect(frame.adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                              cornerRadius + grow);
        painter.setBrush(
            OverlayPalette::withAlpha255(OverlayPalette::shadow(), qRound(255 * shadowAlpha / 3.0)));
        painter.drawPath(shadow);
    }

    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(frame, OverlayPalette::thumbnailFrame(m_dark));
    if (!m_picture.isNull()) {
        // The picture is fitted by aspect ratio: 1600×900 in a 200×128 frame becomes 200×112.5,
        // centred, with bands of the frame colour above and below.
        QSizeF fitted = QSizeF(m_picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(frame.center());
        painter.drawImage(target, m_picture, QRectF(m_picture.rect()));
    }
    // Clipping ends here, so the outline and the badge can be drawn over the clip's edge.
    painter.setClipping(false);

    QColor stroke = Qt::transparent;
    double strokeWidth = 0.0;
    // There are four outline cases. Hovered and unpinned: mint at 1.5 px, fading in with the
    // level. Pinned and partly hovered: a blend from yellow to mint, 1.75 px at level 0.5. Pinned
    // at rest: yellow at 2 px. Unpinned at rest: no outline.
    if (level > 0.0) {
        stroke = OverlayPalette::withAlpha(OverlayPalette::mint(m_dark), 0.4 * level);
        strokeWidth = 1.5;
        if (m_pinned && level < 1.0) {
            // On the way between the yellow and the mint outline.
            stroke = OverlayPalette::mix(OverlayPalette::withAlpha(OverlayPalette::yellow(false), 0.6),
                                         OverlayPalette::withAlpha(OverlayPalette::mint(m_dark), 0.4), level);
            strokeWidth = 2.0 - 0.5 * level;
        }
    } else if (m_pinned) {
        stroke = OverlayPalette::withAlpha(OverlayPalette::yellow(false), 0.6);
        strokeWidth = 2.0;
    }
    if (strokeWidth > 0.0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, strokeWidth));
        painter.drawPath(clip);
    }

    if (m_pinned) {
        // The badge is an 18 px circle inset 6 px; the 10 px pin inside it is inset 4 px, so 4 +
        // 10 + 4 centres it.
        const QRectF badge(frame.left() + 6, frame.top() + 6, 18, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OverlayPalette::pinBadge());
        painter.drawEllipse(badge);
        const QPixmap pin = ScreenshotLook::symbol(QStringLiteral("pin.fill"), 10,
                                                   OverlayPalette::yellow(false), devicePixelRatioF());
        painter.drawPixmap(QPointF(badge.left() + 4, badge.top() + 4), pin);
    }
    painter.restore();
}

void ScreenshotCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Every move and the release measure their translation from this global point.
    m_pressPosition = event->globalPosition();
    m_model.press(m_id);
}

void ScreenshotCard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    const QPointF translation = event->globalPosition() - m_pressPosition;
    // A drag-out can start only while the card is at rest (offset 0); once a swipe has moved the
    // card, further moves keep swiping.
    if (m_model.offset(m_id) == 0.0 && ScreenshotPageModel::startsDragOut(translation)) {
        dragOut();
        return;
    }
    m_model.move(m_id, translation);
}

void ScreenshotCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_model.release(m_id, event->globalPosition() - m_pressPosition);
}

void ScreenshotCard::dragOut() {
    // Clearing m_pressed makes a later release do nothing, and cancel() drops the model's press
    // for this card before the drag takes the pointer.
    m_pressed = false;
    m_model.cancel(m_id);
    QMimeData* data = m_model.dragData(m_id);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (!m_picture.isNull()) {
        // The drag image is the picture fitted into 160×100 scaled by the device pixel ratio; the
        // hot spot is its centre, divided back by that ratio.
        const QPixmap preview = QPixmap::fromImage(m_picture.scaled(
            QSize(160, 100) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        drag->setPixmap(preview);
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2) / devicePixelRatioF());
    }
    // exec() runs its own event loop until the drop ends, and offers only a copy.
    drag->exec(Qt::CopyAction);
}

void ScreenshotCard::keyPressEvent(QKeyEvent* event) {
    // A click or a menu may close the page: nothing of the card may follow.
    if (m_model.handleCardKey(m_id, event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // Any modifier other than the keypad flag passes the key to the base class, so Shift+arrow
    // does not step, while keypad arrows still do.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The grid has two columns: left and right go to the next card either way, up and down to the
    // card above and below.
    switch (event->key()) {
    case Qt::Key_Left:
        Q_EMIT stepRequested(-1);
        break;
    case Qt::Key_Right:
        Q_EMIT stepRequested(1);
        break;
    case Qt::Key_Up:
        // A step of one column: with 2 columns, Up from index 5 asks for index 3.
        Q_EMIT stepRequested(-columns);
        break;
    case Qt::Key_Down:
        Q_EMIT stepRequested(columns);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScreenshotCard::enterEvent(QEnterEvent*) {
    // Entering only reports this card's index to the model; the animation follows from the model's
    // hoveredIndexChanged signal.
    m_model.setHoveredIndex(m_index);
}

void ScreenshotCard::leaveEvent(QEvent*) {
    // The hover is cleared only if it is still this card's, so a quick move into a neighbour,
    // which may already have claimed it, is not undone.
    if (m_model.hoveredIndex() == m_index)
        m_model.setHoveredIndex(-1);
}
