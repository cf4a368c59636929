/*
 * Builds one widget per ToastModel toast and keeps each in step with the model. Five are
 * plain-text QLabels whose pill and symbol this layer paints through an event filter; the autosave
 * notice is an AutosaveToastView. Each visibilityChanged lays the toasts out again and runs the
 * WidgetTransition: leave comes before hiding, and enter comes after the new layout. Positions
 * hang from a resting line taken from the footer given to keepClearOf, and the footer's geometry
 * and visibility events redo the layout.
 */
#include "Features/Overlay/Chrome/ToastLayer.h"

#include "Features/Overlay/Chrome/AutosaveToastView.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

struct ToastLook {
    QString symbol; // the shipped symbol, drawn in its colour before the text
    QColor symbolColor;
    QString text;
};

// The recognition notice gets empty text here. The autosave notice falls through to an empty look,
// which the constructor never asks for because it builds that notice as its own view.
ToastLook lookOf(ToastModel::Toast toast, bool dark) {
    switch (toast) {
    case ToastModel::Toast::saved:
        return {QStringLiteral("checkmark.circle.fill"), OverlayPalette::green(dark),
                QStringLiteral("Saved")};
    case ToastModel::Toast::copied:
        return {QStringLiteral("square.on.square.fill"), OverlayPalette::blue(dark),
                QStringLiteral("Copied")};
    case ToastModel::Toast::deleted:
        return {QStringLiteral("trash.fill"), OverlayPalette::red(dark), QStringLiteral("Deleted")};
    case ToastModel::Toast::pinned:
        return {QStringLiteral("pin.fill"), OverlayPalette::yellow(dark), QStringLiteral("Pinned")};
    case ToastModel::Toast::recognitionNotice:
        // Its text is the model's, set each time it shows.
        return {QStringLiteral("exclamationmark.triangle.fill"), OverlayPalette::orange(dark), {}};
    case ToastModel::Toast::autosaveNotice:
        break; // a view of its own (AutosaveToastView)
    }
    return {};
}

constexpr int symbolSize = 12;
constexpr char symbolProperty[] = "toastSymbol";

// Listed in the enum's order, so each toast's enum value is its index in m_toasts. The constructor
// walks this list and fills all six slots.
constexpr std::array allToasts = {ToastModel::Toast::saved,          ToastModel::Toast::copied,
                                  ToastModel::Toast::autosaveNotice, ToastModel::Toast::deleted,
                                  ToastModel::Toast::pinned,         ToastModel::Toast::recognitionNotice};

// "Saved" slides in from the right edge, the others rise from the bottom; all fade as they move.
WidgetTransition::Look lookFrom(ToastModel::Toast toast) {
    if (toast == ToastModel::Toast::saved)
        return {0.0, 1.0, QPointF(1.0, 0.0)};
    return {0.0, 1.0, QPointF(0.0, 1.0)};
}

} // namespace

ToastLayer::ToastLayer(ToastModel& model, bool darkScheme, QWidget* parent)
    : QWidget(parent), m_model(model), m_darkScheme(darkScheme) {
    // Clicks pass through the layer and its toasts to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_transition = new WidgetTransition(this);
    const QColor textColor = OverlayPalette::toastText(darkScheme);
    for (ToastModel::Toast toast : allToasts) {
        if (toast == ToastModel::Toast::autosaveNotice) {
            auto* notice = new AutosaveToastView(darkScheme, this);
            notice->setVisible(m_model.isVisible(toast));
            m_toasts[static_cast<size_t>(toast)] = notice;
            continue;
        }
        const ToastLook look = lookOf(toast, darkScheme);
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(look.text);
        // The symbol is rendered once, at the label's present device pixel ratio, and kept as a
        // dynamic property for the paint filter.
        label->setProperty(symbolProperty, Symbols::pixmap(look.symbol, look.symbolColor, symbolSize,
                                                           label->devicePixelRatioF()));
        QFont font = label->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColor);
        label->setPalette(palette);
        // Room on the left for the symbol, which the capsule's painting draws.
        label->setContentsMargins(10 + symbolSize + 6, 6, 10, 6);
        label->setAccessibleName(look.text);
        label->installEventFilter(this);
        label->setVisible(m_model.isVisible(toast));
        m_toasts[static_cast<size_t>(toast)] = label;
    }
    connect(&m_model, &ToastModel::visibilityChanged, this, [this](ToastModel::Toast toast, bool visible) {
        QWidget* widget = toastWidget(toast);
        // The text comes from the model and is set before layoutToasts, so the size hint used for
        // placing the toast matches the new text. The cast holds because the recognition notice is
        // built as a QLabel.
        if (toast == ToastModel::Toast::recognitionNotice && visible) {
            auto* label = static_cast<QLabel*>(widget);
            label->setText(m_model.recognitionNoticeText());
            label->setAccessibleName(m_model.recognitionNoticeText());
        }
        const bool notice = toast == ToastModel::Toast::autosaveNotice;
        const int durationMs = notice ? noticeAnimationMs : toastAnimationMs;
        const QEasingCurve curve = notice ? QEasingCurve::InOutQuad : QEasingCurve::OutCubic;
        // The toast's state changes at once; a leaving toast fades from a snapshot of it.
        if (!visible)
            m_transition->leave(widget, lookFrom(toast), durationMs, curve);
        widget->setVisible(visible);
        if (visible)
            widget->raise();
        // The notice draws above every toast.
        toastWidget(ToastModel::Toast::autosaveNotice)->raise();
        layoutToasts();
        if (visible)
            m_transition->enter(widget, lookFrom(toast), durationMs, curve);
    });
}

// Moves the event filter from any earlier footer to the new one. A null footer leaves the toasts
// resting on the layer's bottom edge, and a destroyed footer reads as null through the QPointer.
void ToastLayer::keepClearOf(QWidget* footer) {
    if (m_footer)
        m_footer->removeEventFilter(this);
    m_footer = footer;
    if (footer)
        footer->installEventFilter(this);
    layoutToasts();
}

int ToastLayer::restingLine() const {
    // The toasts rest on the footer's top edge, so its hints never show under them.
    if (!m_footer || !m_footer->isVisible() || !parentWidget() || !parentWidget()->isAncestorOf(m_footer))
        return height();
    // The footer's origin is mapped into the shared parent, then into this layer. In a layer 600
    // high, a footer top at 520 gives 520; one mapped to -5 clamps to 0.
    const QPoint top = mapFrom(parentWidget(), m_footer->mapTo(parentWidget(), QPoint(0, 0)));
    return std::clamp(top.y(), 0, height());
}

QWidget* ToastLayer::toastWidget(ToastModel::Toast toast) const {
    return m_toasts[static_cast<size_t>(toast)];
}

void ToastLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutToasts();
}

// Every toast is placed at its size hint, hidden ones too. Example: width 400, bottom 520 and a 70
// by 24 "Saved" give (320, 486); "Copied" at that size gives (318, 488).
void ToastLayer::layoutToasts() {
    const int bottom = restingLine();
    for (ToastModel::Toast toast : allToasts) {
        QWidget* widget = toastWidget(toast);
        const QSize size = widget->sizeHint();
        QPoint origin;
        switch (toast) {
        case ToastModel::Toast::saved:
            origin = QPoint(width() - size.width() - 10, bottom - size.height() - 10);
            break;
        case ToastModel::Toast::autosaveNotice:
        case ToastModel::Toast::recognitionNotice:
            origin = QPoint((width() - size.width()) / 2, bottom - size.height() - 8);
            break;
        default:
            origin = QPoint(width() - size.width() - 12, bottom - size.height() - 8);
            break;
        }
        widget->setGeometry(QRect(origin, size));
    }
    // The autosave notice and the picture notice share their place: while both show, the picture's
    // stands above the other.
    QWidget* autosave = toastWidget(ToastModel::Toast::autosaveNotice);
    QWidget* picture = toastWidget(ToastModel::Toast::recognitionNotice);
    // Only the picture notice moves up: with the autosave notice at y 480, a 24-high picture
    // notice goes to y 450.
    if (autosave->isVisible() && picture->isVisible())
        picture->move(picture->x(), autosave->y() - picture->height() - 6);
}

bool ToastLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_footer) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            layoutToasts();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Each toast paints its own capsule behind its text.
    if (event->type() == QEvent::Paint) {
        // Only the toast labels and the footer carry this filter, so any other watched object here
        // is a QLabel.
        auto* label = static_cast<QLabel*>(watched);
        // The filter runs before the label's own paint, and this painter ends with the block, so
        // the label then draws its text over the capsule.
        QPainter painter(label);
        painter.setRenderHint(QPainter::Antialiasing);
        // A half-pixel inset puts the 1-pixel outline on whole pixels, and a radius of half the
        // height rounds the ends into a pill.
        const QRectF box = QRectF(label->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = box.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, OverlayPalette::toastFill(m_darkScheme));
        painter.setPen(QPen(OverlayPalette::toastOutline(m_darkScheme), 1));
        painter.drawPath(shape);
        const QPixmap symbol = label->property(symbolProperty).value<QPixmap>();
        if (!symbol.isNull())
            painter.drawPixmap(QPointF(10, (label->height() - symbolSize) / 2.0), symbol);
    }
    return QWidget::eventFilter(watched, event);
}
