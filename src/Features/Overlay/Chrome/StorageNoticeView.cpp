#include "Features/Overlay/Chrome/StorageNoticeView.h"

#include "Platform/StorageNotices.h"
#include "Views/Style/OverlayPalette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StorageNoticeView::StorageNoticeView(StorageNotices& notices, bool darkScheme, QWidget* parent)
    : QLabel(parent), m_notices(notices), m_darkScheme(darkScheme) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true); // keeps the label's own width hints to a word, not the whole line
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, OverlayPalette::noticeText(darkScheme));
    setPalette(palette);
    setAccessibleName(QStringLiteral("Storage notice"));
    hide();
    if (parent)
        parent->installEventFilter(this);
    connect(&m_notices, &StorageNotices::reported, this, &StorageNoticeView::showPending);
    showPending();
}

StorageNoticeView::~StorageNoticeView() = default;

bool StorageNoticeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Show) {
            showPending();
        } else if (event->type() == QEvent::Resize) {
            updateGeometry(); // its lines fold at another width
        } else if (event->type() == QEvent::Hide) {
            // What was on screen has been seen.
            hide();
            clear();
            m_shown.clear();
        }
    }
    return QLabel::eventFilter(watched, event);
}

void StorageNoticeView::showPending() {
    // Only a panel on screen takes them: the user has to be able to read them.
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    const QList<StorageNotices::Notice> pending = m_notices.takePendingNotices();
    if (pending.isEmpty())
        return;
    // What is still on screen stays, and the new notices follow it; one told again while it is
    // still there is not written twice, and a notice on a topic takes the place of the one on
    // screen that it tells better.
    if (!isVisible())
        m_shown.clear();
    for (const StorageNotices::Notice& notice : pending) {
        const QString& topic = notice.topic.name;
        const auto onTopic = [&topic](const std::pair<QString, QString>& shown) {
            return !topic.isEmpty() && shown.first == topic;
        };
        if (std::any_of(m_shown.cbegin(), m_shown.cend(), onTopic)) {
            if (notice.topic.yields)
                continue;
            m_shown.removeIf(onTopic);
        }
        const auto same = [&notice](const std::pair<QString, QString>& shown) {
            return shown.second == notice.message;
        };
        if (std::none_of(m_shown.cbegin(), m_shown.cend(), same))
            m_shown.append({topic, notice.message});
    }
    QStringList lines;
    for (const auto& [topic, message] : std::as_const(m_shown))
        lines.append(message);
    setText(lines.join(u'\n'));
    show();
}

int StorageNoticeView::heightForWidth(int width) const {
    const QRect lines = fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, width - padding.left() - padding.right()), 0), Qt::TextWordWrap, text());
    return lines.height() + padding.top() + padding.bottom();
}

QSize StorageNoticeView::sizeHint() const {
    // As tall as its lines need across the glass it spans; it asks again when that changes.
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    return {QLabel::sizeHint().width(), heightForWidth(width)};
}

QSize StorageNoticeView::minimumSizeHint() const {
    return {QLabel::minimumSizeHint().width(), sizeHint().height()};
}

void StorageNoticeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF inside = QRectF(rect()).adjusted(sideInset, topInset, -sideInset, -bottomInset);
    capsule.addRoundedRect(inside.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(capsule, OverlayPalette::noticeFill(m_darkScheme));
    painter.setPen(OverlayPalette::noticeOutline(m_darkScheme));
    painter.drawPath(capsule);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().marginsRemoved(padding), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
}

void StorageNoticeView::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    hide();
    clear();
    m_shown.clear();
}
