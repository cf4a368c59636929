/*
 * Paints the large preview of one screenshot over a rounded backdrop: an optional "Pinned" line,
 * the picture and its time caption, stacked and centred by layout. showItem shows the item's
 * thumbnail at once, then decodes the full PNG on a worker thread, scaled to fit, and swaps it in
 * when the future finishes. A press outside the picture asks the model to close the preview.
 */
#include "Features/Overlay/Screenshots/ScreenshotPreview.h"

#include "Features/Overlay/Screenshots/ScreenshotLook.h"
#include "Features/Overlay/Screenshots/ScreenshotPageModel.h"
#include "Views/Style/OverlayPalette.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr double padding = 20.0;
constexpr double spacing = 12.0;

// The full picture, scaled down to what the preview can show at most.
QImage decodeFitted(const QByteArray& png, QSize bounds) {
    // Runs on a pool thread and works only on its own copies of the bytes and the bounds.
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Qt's allocation limit for the decoded image, in megabytes.
    reader.setAllocationLimit(300);
    const QSize full = reader.size();
    // Only scales down. A 4000×3000 picture in 1600×1200 bounds is read at 1600×1200, while a
    // 640×480 one keeps its size; an invalid size skips scaling.
    if (full.isValid() && (full.width() > bounds.width() || full.height() > bounds.height()))
        reader.setScaledSize(full.scaled(bounds, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

ScreenshotPreview::ScreenshotPreview(ScreenshotPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    // An empty result, such as a failed decode, keeps the picture already shown, which is the
    // thumbnail.
    connect(&m_decoder, &QFutureWatcher<QImage>::finished, this, [this] {
        const QImage image = m_decoder.result();
        if (!image.isNull()) {
            m_picture = QPixmap::fromImage(image);
            update();
        }
    });
}

ScreenshotPreview::~ScreenshotPreview() {
    // Blocks until a pending decode ends before the widget goes.
    m_decoder.waitForFinished();
}

void ScreenshotPreview::showItem(const QUuid& id) {
    const std::optional<ScreenshotItem> item = m_model.item(id);
    // An unknown id clears the preview, which then paints only the backdrop.
    m_id = item ? id : QUuid();
    m_picture = QPixmap();
    if (!item) {
        update();
        return;
    }
    m_pinned = item->isPinned;
    m_time = m_model.timeText(*item);
    m_pictureSize = item->pixelSize;
    // The thumbnail shows at once. setFuture replaces any earlier decode being watched, so a late
    // result for a previous item is not shown.
    m_picture = QPixmap::fromImage(item->thumbnail);
    // Bounds are in device pixels and at least 800×600. For example, a 500×400 widget at ratio 2
    // gives 1000×800, and at ratio 1 it gives 800×600.
    const QSize bounds = (size() * devicePixelRatioF()).expandedTo(QSize(800, 600));
    m_decoder.setFuture(QtConcurrent::run(decodeFitted, item->png, bounds));
    update();
}

ScreenshotPreview::Layout ScreenshotPreview::layout() const {
    Layout result;
    const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    const double pinnedHeight =
        m_pinned ? QFontMetricsF(ScreenshotLook::font(11, QFont::Medium)).height() : 0.0;
    const double timeHeight = QFontMetricsF(ScreenshotLook::font(11)).height();
    // The height left for the picture after the caption and, when pinned, the pinned line, each
    // with its spacing; it is held at 10 or more so scaling never gets a negative size.
    const double room = content.height() - timeHeight - spacing - (m_pinned ? pinnedHeight + spacing : 0.0);
    // Without a known pixel size, a 16:9 shape is used.
    QSizeF picture = QSizeF(m_pictureSize.isValid() ? m_pictureSize : QSize(16, 9))
                         .scaled(QSizeF(content.width(), std::max(room, 10.0)), Qt::KeepAspectRatio);
    const double total = picture.height() + timeHeight + spacing + (m_pinned ? pinnedHeight + spacing : 0.0);
    // Centres the whole stack vertically in the padded content.
    double y = content.top() + (content.height() - total) / 2.0;
    if (m_pinned) {
        result.pinned = QRectF(content.left(), y, content.width(), pinnedHeight);
        y += pinnedHeight + spacing;
    }
    result.picture = QRectF(content.left() + (content.width() - picture.width()) / 2.0, y, picture.width(),
                            picture.height());
    y += picture.height() + spacing;
    result.time = QRectF(content.left(), y, content.width(), timeHeight);
    return result;
}

QRectF ScreenshotPreview::pictureRect() const {
    return layout().picture;
}

void ScreenshotPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath page;
    page.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(page, OverlayPalette::backdrop());
    if (m_id.isNull())
        return;
    const Layout parts = layout();
    if (m_pinned) {
        painter.setFont(ScreenshotLook::font(11, QFont::Medium));
        const QString text = QStringLiteral("Pinned");
        const double textWidth = painter.fontMetrics().horizontalAdvance(text);
        // The symbol, a 4-pixel gap and the text are centred as one group, with the text starting
        // 15 (11 + 4) to the right of the symbol.
        const double width = 11 + 4 + textWidth;
        const double x = parts.pinned.center().x() - width / 2.0;
        // 5.5 is half the 11-pixel symbol, which centres it on the line.
        painter.drawPixmap(QPointF(x, parts.pinned.center().y() - 5.5),
                           ScreenshotLook::symbol(QStringLiteral("pin.fill"), 11,
                                                  OverlayPalette::yellow(false), devicePixelRatioF()));
        painter.setPen(OverlayPalette::yellow(false));
        painter.drawText(QRectF(x + 15, parts.pinned.top(), textWidth + 2, parts.pinned.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (!m_picture.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(parts.picture, 8, 8);
        painter.save();
        // Clipped to a rounded rectangle so the picture gets 8-pixel corners; save and restore
        // keep the clip off the caption.
        painter.setClipPath(clip);
        painter.drawPixmap(parts.picture, m_picture, QRectF(m_picture.rect()));
        painter.restore();
    }
    painter.setFont(ScreenshotLook::font(11));
    painter.setPen(OverlayPalette::previewCaption());
    painter.drawText(parts.time, Qt::AlignHCenter | Qt::AlignVCenter, m_time);
}

void ScreenshotPreview::mousePressEvent(QMouseEvent* event) {
    // A press on the picture does nothing, while a press anywhere else, on the backdrop or the
    // caption, closes the preview.
    if (!layout().picture.contains(event->position()))
        m_model.closePreview();
}
