#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QUuid>
#include <QWidget>

class ScreenshotPageModel;

// The large preview laid over the whole page while a card is held: a dark backdrop, "Pinned"
// for a pinned item, the picture fitted to the room left and its capture time. It first shows
// the thumbnail and swaps in the full picture once a worker has decoded it; the decoded picture
// is dropped again with the preview. A click on the backdrop closes it; a click on the picture
// does nothing.
class ScreenshotPreview : public QWidget {
    Q_OBJECT

public:
    ScreenshotPreview(ScreenshotPageModel& model, QWidget* parent = nullptr);
    ~ScreenshotPreview() override;

    // Shows this item (or nothing).
    void showItem(const QUuid& id);
    const QUuid& itemId() const { return m_id; }
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Layout {
        QRectF pinned;
        QRectF picture;
        QRectF time;
    };
    Layout layout() const;

    ScreenshotPageModel& m_model;
    QUuid m_id;
    bool m_pinned = false;
    QString m_time;
    QPixmap m_picture;
    QSize m_pictureSize;
    QFutureWatcher<QImage> m_decoder;
};
