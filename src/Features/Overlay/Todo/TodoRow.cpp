#include "Features/Overlay/Todo/TodoRow.h"

#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/SpokenRow.h"
#include "Platform/Clock.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointer>
#include <QVariantAnimation>

namespace {

constexpr int tickSize = 22;
constexpr int paddingX = 16;
constexpr int paddingY = 8;
constexpr int spacing = 10;
constexpr int textPixelSize = 14;
constexpr double openTextOpacity = 0.85;
// Dimmed and struck through, yet at least 3:1 against the glass over a white or a black window.
constexpr double doneTextOpacity = 0.7;
constexpr double focusCornerRadius = 10.0;
constexpr double tickSymbolSize = 18.0;
constexpr int popDurationMs = 300;
constexpr double poppedScale = 1.2;
constexpr double hoveredScale = 1.01;

bool isDarkText(const QColor& primaryText) {
    return primaryText.lightnessF() > 0.5;
}

} // namespace

TodoRow::TodoRow(const TodoItem& item, bool inDoneTab, Clock& clock, QWidget* parent)
    : QWidget(parent), m_item(item), m_clock(clock), m_inDoneTab(inDoneTab), m_popTimer(clock.createTimer()) {
    m_swipe = new RowSwipe(SwipeGesture::todoRow(), clock, this);
    connect(m_swipe, &RowSwipe::offsetChanged, this, [this] {
        placeContent();
        update();
    });
    connect(m_swipe, &RowSwipe::released, this, &TodoRow::act);
    connect(m_swipe, &RowSwipe::settled, this, &TodoRow::finishGesture);
    AccessibleRoles::markRow(this);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_content = new QWidget(this);
    auto* layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    layout->setSpacing(spacing);

    m_tickSlot = new QWidget(m_content);
    m_tickSlot->setFixedSize(tickSize, tickSize);
    layout->addWidget(m_tickSlot, 0, Qt::AlignVCenter);

    m_label = new QLabel(m_content);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setWordWrap(true);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_label, 1);

    m_editor = new QLineEdit(m_content);
    m_editor->setFrame(false);
    m_editor->setPlaceholderText(QString());
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_editor->setAccessibleName(QStringLiteral("Task"));
    m_editor->hide();
    layout->addWidget(m_editor, 1);

    const QFont font = textFont(m_label->font());
    m_label->setFont(font);
    m_editor->setFont(font);

    // Every keystroke goes to the page at once; the editor keeps the text as typed, spaces and all,
    // while the store keeps it trimmed.
    connect(m_editor, &QLineEdit::textEdited, this, &TodoRow::textEdited);
    connect(m_editor, &QLineEdit::returnPressed, this, &TodoRow::finishEditing);

    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(150);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverLevel = value.toDouble();
        placeContent();
        update();
    });

    m_tickAnimation = new QVariantAnimation(this);
    m_tickAnimation->setDuration(popDurationMs);
    m_tickAnimation->setEasingCurve(QEasingCurve::OutBack);
    connect(m_tickAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_tickScale = value.toDouble();
        update(tickRect().adjusted(-4, -4, 4, 4));
    });

    connect(m_popTimer.get(), &Timer::timeout, this, [this] {
        m_popping = false;
        updateTickScale();
    });

    setColors(m_primaryText, OverlayPalette::mint(true));
    m_label->setText(item.text);
    updateTickScale();
    nameForReaders();
}

TodoRow::~TodoRow() = default;

void TodoRow::setItem(const TodoItem& item) {
    // The list hands every row its task again on each change of the list; most are unchanged.
    if (item == m_item)
        return;
    const bool newText = item.text != m_item.text;
    m_item = item;
    if (newText && !m_editing) {
        m_label->setText(item.text);
        updateGeometry();
    }
    updateTickScale();
    update(tickRect().adjusted(-4, -4, 4, 4));
    nameForReaders();
}

void TodoRow::nameForReaders() {
    // The row is named by its task; its tick is its checked state.
    setAccessibleName(SpokenRow::shortened(m_item.text, SpokenRow::maxTextLength));
    AccessibleRoles::setRowChecked(this, isTicked());
}

void TodoRow::setFocusMarked(bool marked) {
    if (marked == m_focusMarked)
        return;
    m_focusMarked = marked;
    AccessibleRoles::setRowState(this, marked, marked);
    update();
}

void TodoRow::setHovered(bool hovered) {
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverLevel);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

double TodoRow::hoverScale() const {
    return 1.0 + (hoveredScale - 1.0) * m_hoverLevel;
}

void TodoRow::setColors(const QColor& primaryText, const QColor& accent) {
    m_primaryText = primaryText;
    m_accent = accent;
    applyTextStyle();
    update();
}

QFont TodoRow::textFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(textPixelSize);
    return font;
}

int TodoRow::textMarginsWidth() {
    return 2 * paddingX + tickSize + spacing;
}

int TodoRow::heightForTextHeight(int textHeight) {
    return 2 * paddingY + std::max(tickSize, textHeight);
}

double TodoRow::textOpacity(bool inDoneTab) {
    return inDoneTab ? doneTextOpacity : openTextOpacity;
}

void TodoRow::applyTextStyle() {
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText,
                          OverlayPalette::scaledAlpha(m_primaryText, textOpacity(m_inDoneTab)));
    m_label->setPalette(labelPalette);
    QFont font = m_label->font();
    font.setStrikeOut(m_inDoneTab);
    m_label->setFont(font);

    // A borderless field in the page's own colours: the desktop style would draw a white box.
    m_editor->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px;"
                       " color: %1; selection-background-color: %2; selection-color: %3; }")
            .arg(OverlayPalette::css(OverlayPalette::scaledAlpha(m_primaryText, openTextOpacity)),
                 OverlayPalette::css(
                     OverlayPalette::scaledAlpha(m_accent.isValid() ? m_accent : m_primaryText, 0.35)),
                 OverlayPalette::css(m_primaryText)));
}

bool TodoRow::isTicked() const {
    return m_inDoneTab ? m_item.isDone : m_item.isChecked;
}

void TodoRow::startEditing() {
    if (m_inDoneTab || m_editing)
        return;
    m_editing = true;
    m_editor->setText(m_item.text);
    m_label->hide();
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    Q_EMIT editingChanged();
}

void TodoRow::finishEditing() {
    if (!m_editing)
        return;
    m_editing = false;
    m_label->setText(m_item.text);
    m_editor->hide();
    m_label->show();
    updateGeometry();
    Q_EMIT editingChanged();
}

bool TodoRow::isGestureRunning() const {
    return m_drag != Drag::None || m_swipe->isSettling();
}

QRect TodoRow::tickRect() const {
    return QRect(m_content->pos() + m_tickSlot->pos(), m_tickSlot->size());
}

QRect TodoRow::textRect() const {
    const QWidget* text = m_editing ? static_cast<QWidget*>(m_editor) : m_label;
    const QRect area(m_content->pos() + text->pos(), text->size());
    if (m_editing)
        return area;
    // The label stretches over the row; the text is at its left, centred across its height. An
    // empty text keeps a small target, so it can still be edited.
    const QFontMetrics metrics(m_label->font());
    QRect bounds = metrics.boundingRect(QRect(0, 0, area.width(), 1 << 20),
                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_label->text());
    bounds.setWidth(std::min(area.width(), std::max(bounds.width(), metrics.height() * 2)));
    bounds.setHeight(std::max(bounds.height(), metrics.height()));
    bounds.moveTopLeft(QPoint(area.left(), area.top() + (area.height() - bounds.height()) / 2));
    return bounds;
}

int TodoRow::heightForWidth(int width) const {
    return m_content->layout()->totalHeightForWidth(width);
}

QSize TodoRow::sizeHint() const {
    QSize hint = m_content->layout()->totalSizeHint();
    if (width() > 0)
        hint.setHeight(heightForWidth(width()));
    return hint;
}

QSize TodoRow::minimumSizeHint() const {
    // The height follows the width (the text wraps); a wrapped label's own minimum would ask for
    // the height of its narrowest layout.
    return QSize(m_content->layout()->totalMinimumSize().width(), 0);
}

void TodoRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkText(m_primaryText);

    if (m_hoverLevel > 0.0) {
        const QRectF area = QRectF(rect()).translated(offset(), 0);
        painter.save();
        painter.translate(area.center());
        painter.scale(hoverScale(), hoverScale());
        painter.translate(-area.center());
        painter.fillRect(
            area, OverlayPalette::scaledAlpha(OverlayPalette::secondaryLabel(dark), 0.08 * m_hoverLevel));
        painter.setPen(QPen(OverlayPalette::scaledAlpha(m_accent, 0.2 * m_hoverLevel), 1.0));
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
    }

    if (m_focusMarked) {
        // As the note lists draw their selection: a lighter card with an accent border.
        // Edge to edge of the row, which stands at the page's margin like the input above it.
        const QRectF card = QRectF(rect()).translated(offset(), 0).adjusted(0.6, 0.6, -0.6, -0.6);
        ListStyle::paintCard(&painter, card, focusCornerRadius, 0.25, dark);
        ListStyle::paintOutline(&painter, QRectF(rect()).translated(offset(), 0), focusCornerRadius, dark,
                                true, 0.0);
    }

    const QRectF tick = tickRect();
    const bool ticked = isTicked();
    painter.setPen(Qt::NoPen);
    if (ticked) {
        painter.setBrush(OverlayPalette::scaledAlpha(OverlayPalette::green(dark), 0.2));
        const qreal grow = tick.width() * (hoverScale() - 1.0) / 2;
        painter.drawEllipse(tick.adjusted(-grow, -grow, grow, grow));
    }

    painter.translate(tick.center());
    painter.scale(m_tickScale * hoverScale(), m_tickScale * hoverScale());
    const double radius = tickSymbolSize / 2.0 - 1.0;
    if (ticked) {
        QPainterPath circle;
        circle.addEllipse(QPointF(0, 0), radius, radius);
        QPainterPath check;
        check.moveTo(-radius * 0.42, 0.0);
        check.lineTo(-radius * 0.1, radius * 0.34);
        check.lineTo(radius * 0.45, -radius * 0.36);
        QPainterPathStroker stroker;
        stroker.setWidth(2.0);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setBrush(OverlayPalette::green(dark));
        painter.drawPath(circle.subtracted(stroker.createStroke(check)));
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(OverlayPalette::scaledAlpha(OverlayPalette::secondaryLabel(dark), 0.5), 1.6));
        painter.drawEllipse(QPointF(0, 0), radius, radius);
    }
}

void TodoRow::resizeEvent(QResizeEvent*) {
    placeContent();
}

void TodoRow::placeContent() {
    // The hover growth is applied across only: a hundredth of a row's height is not a pixel, and
    // the text would shimmer if it were laid out again vertically on every frame.
    const qreal grow = width() * (hoverScale() - 1.0) / 2;
    m_content->setGeometry(QRectF(offset() - grow, 0, width() + 2 * grow, height()).toRect());
}

void TodoRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A row still sliding back is at rest at once.
    if (m_swipe->isSettling())
        m_swipe->cancel();
    if (tickRect().contains(event->position().toPoint())) {
        m_drag = Drag::Tick;
        return;
    }
    m_drag = Drag::Undecided;
    m_pressLocal = event->position().toPoint();
    m_swipe->press(event->globalPosition());
}

void TodoRow::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::None || m_drag == Drag::Tick)
        return;
    const QPointF translation = event->globalPosition() - m_swipe->pressPosition();
    if (m_drag == Drag::Undecided && translation.manhattanLength() >= QApplication::startDragDistance()) {
        if (m_reorderable && SwipeGesture::isMostlyVertical(translation)) {
            m_drag = Drag::Reorder;
            m_swipe->cancel();
            Q_EMIT reorderStarted();
        } else {
            m_drag = Drag::Swipe;
        }
    }
    if (m_drag == Drag::Reorder) {
        Q_EMIT reorderMoved(event->globalPosition());
        return;
    }
    m_swipe->move(event->globalPosition());
}

void TodoRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    if (m_drag == Drag::Tick) {
        m_drag = Drag::None;
        if (tickRect().contains(event->position().toPoint()))
            pressTick();
        return;
    }
    if (m_drag == Drag::Reorder) {
        m_drag = Drag::None;
        Q_EMIT reorderFinished(event->globalPosition());
        finishGesture();
        return;
    }
    if (!m_swipe->isPressed()) {
        m_drag = Drag::None;
        return;
    }
    // act() hears what the swipe was; the row then slides back (the page may take the row out of
    // its list in answer: it goes later, not under our feet).
    m_swipe->release(event->globalPosition());
}

void TodoRow::act(SwipeGesture::Outcome outcome) {
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Undecided) {
        if (!m_inDoneTab && textRect().contains(m_pressLocal))
            startEditing();
        else
            Q_EMIT tapped();
    } else if (outcome == SwipeGesture::Outcome::Right) {
        Q_EMIT swipedRight();
    } else if (outcome == SwipeGesture::Outcome::Left) {
        Q_EMIT swipedLeft();
    }
}

void TodoRow::keyPressEvent(QKeyEvent* event) {
    // Return in the editor has ended the editing; it goes no further, where the page would take
    // it for its own keys and open the editor again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TodoRow::enterEvent(QEnterEvent*) {
    Q_EMIT hoverChanged(true);
}

void TodoRow::leaveEvent(QEvent*) {
    Q_EMIT hoverChanged(false);
}

void TodoRow::pressTick() {
    m_popping = true;
    // A second click within the pop does not prolong it: the first reset ends it.
    if (!m_popTimer->isActive())
        m_popTimer->start(popDurationMs);
    QPointer<TodoRow> self(this);
    Q_EMIT toggled();
    if (self)
        updateTickScale();
}

void TodoRow::updateTickScale() {
    const double target = m_popping && isTicked() ? poppedScale : 1.0;
    if (m_tickAnimation->state() == QAbstractAnimation::Running &&
        m_tickAnimation->endValue().toDouble() == target)
        return;
    if (m_tickAnimation->state() != QAbstractAnimation::Running && m_tickScale == target)
        return;
    m_tickAnimation->stop();
    m_tickAnimation->setStartValue(m_tickScale);
    m_tickAnimation->setEndValue(target);
    m_tickAnimation->start();
}

void TodoRow::finishGesture() {
    Q_EMIT gestureFinished();
}
