/*
 * Implements the shared reads and writes of the pasteboard and its version over QClipboard. Writes
 * wrap text or an image in new MIME data and go through setMimeData, which counts the change
 * itself. The clipboard's changed signal counts only content put there by someone else. read()
 * answers from the toolkit when this process owns the selection or there is no worker. Otherwise
 * it sends the read to the X11 worker thread. Either way, done runs from a queued call on this
 * object's thread, and only while context still exists.
 */
#include "Platform/Pasteboard.h"

#include "Platform/X11/SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>

QString Pasteboard::text() const {
    const QMimeData* data = mimeData();
    return data && data->hasText() ? data->text() : QString();
}

QImage Pasteboard::image() const {
    const QMimeData* data = mimeData();
    // This is a toolkit read that asks for the image content only, so any undecoded bytes the
    // snapshot holds are dropped here.
    return data ? snapshotOf(data, changeCount(), Content::Image).image : QImage();
}

int Pasteboard::setText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return setMimeData(data);
}

int Pasteboard::setImage(const QImage& image) {
    auto* data = new QMimeData;
    data->setImageData(image);
    return setMimeData(data);
}

QString Pasteboard::secretHintFormat() {
    return QStringLiteral("x-kde-passwordManagerHint");
}

bool Pasteboard::isMarkedSecret(const QMimeData& data) {
    // The value is compared after trimming whitespace, so "secret" followed by a newline still
    // counts.
    return data.hasFormat(secretHintFormat()) && data.data(secretHintFormat()).trimmed() == "secret";
}

Pasteboard::Contents Pasteboard::readable(Selection selection, Contents contents) {
    // A selection of text in some window: pictures and file lists are the clipboard's.
    return selection == Selection::primary ? contents & Content::Text : contents;
}

PasteboardSnapshot Pasteboard::snapshotOf(const QMimeData* data, int changeCount, Contents contents) {
    PasteboardSnapshot snapshot;
    snapshot.changeCount = changeCount;
    // Data already in this process needs no owner to answer, so the snapshot is answered; a null
    // data gives an answered, empty one.
    snapshot.answered = true;
    if (!data)
        return snapshot;
    snapshot.formats = data->formats();
    snapshot.secret = isMarkedSecret(*data);
    // For a secret copy, the snapshot keeps only the formats and the mark: text, picture and links
    // are never copied.
    if (snapshot.secret)
        return snapshot;
    if (contents.testFlag(Content::Text) && data->hasText())
        snapshot.text = data->text();
    if (contents.testFlag(Content::Image)) {
        if (data->hasImage())
            snapshot.image = qvariant_cast<QImage>(data->imageData());
        // Formats are tried in this order only until an image decodes. The first bytes that fail
        // to decode are kept. For example, a damaged PNG followed by a good JPEG ends with the
        // JPEG image, and the PNG bytes are cleared below.
        for (const char* format : {"image/png", "image/jpeg", "image/tiff", "image/bmp"}) {
            if (!snapshot.image.isNull())
                break;
            if (!data->hasFormat(QLatin1String(format)))
                continue;
            const QByteArray bytes = data->data(QLatin1String(format));
            if (!snapshot.image.loadFromData(bytes) && snapshot.undecodedImage.isEmpty())
                snapshot.undecodedImage = bytes;
        }
        if (!snapshot.image.isNull())
            snapshot.undecodedImage.clear();
    }
    if (contents.testFlag(Content::Urls) && data->hasUrls())
        snapshot.urls = data->urls();
    return snapshot;
}

// The worker-thread side of QtPasteboard.
class SelectionWorker : public QObject {
public:
    explicit SelectionWorker(QByteArray display) : reader(std::move(display)) {}
    SelectionReader reader;
};

QtPasteboard::QtPasteboard(QObject* parent) : Pasteboard(parent), m_clipboard(QGuiApplication::clipboard()) {
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            onClipboardChanged();
    });
    // A worker thread is made only on xcb; elsewhere m_worker stays null and every read goes
    // through QClipboard.
    if (QGuiApplication::platformName() == u"xcb") {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("Pasteboard reader"));
        auto* worker = new SelectionWorker(qgetenv("DISPLAY"));
        worker->moveToThread(m_thread);
        // The worker is deleted on its own thread once the thread ends, which the destructor
        // brings about with quit() and wait().
        connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
        m_worker = worker;
        m_thread->start();
    }
}

QtPasteboard::~QtPasteboard() {
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

void QtPasteboard::onClipboardChanged() {
    // Our own write was counted by the write itself.
    if (m_writing || (m_ownData && m_clipboard->ownsClipboard() &&
                      m_clipboard->mimeData(QClipboard::Clipboard) == m_ownData))
        return;
    // Someone else's content replaced ours, so later signals are no longer matched against our old
    // data pointer.
    m_ownData = nullptr;
    noteChange();
}

void QtPasteboard::noteChange() {
    ++m_changeCount;
    Q_EMIT changed();
}

const QMimeData* QtPasteboard::mimeData() const {
    return m_clipboard->mimeData(QClipboard::Clipboard);
}

int QtPasteboard::setMimeData(QMimeData* data) {
    m_writing = true;
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
    m_writing = false;
    // Set after the write so that onClipboardChanged can tell signals about this same data from
    // another program's content.
    m_ownData = data;
    noteChange();
    return m_changeCount;
}

void QtPasteboard::read(Contents contents, QObject* context, ReadCompletion done, Selection selection) {
    // The count is taken when the read is asked for, so the snapshot names that state even if a
    // change lands before the read ends.
    const int count = m_changeCount;
    QPointer<QObject> guard(context);
    contents = readable(selection, contents);
    const bool primary = selection == Selection::primary;
    // When this process owns the selection asked for, the toolkit can read it without waiting on
    // another program.
    if (!m_worker || (primary ? m_clipboard->ownsSelection() : m_clipboard->ownsClipboard())) {
        // Our own content (or a platform without a separate reader): no one to wait for.
        PasteboardSnapshot snapshot = snapshotOf(
            primary ? m_clipboard->mimeData(QClipboard::Selection) : mimeData(), count, contents);
        QMetaObject::invokeMethod(
            this,
            [guard, done = std::move(done), snapshot = std::move(snapshot)] {
                // Runs on this object's thread; done is skipped if context was destroyed while the
                // snapshot was queued.
                if (guard)
                    done(snapshot);
            },
            Qt::QueuedConnection);
        return;
    }
    auto* worker = static_cast<SelectionWorker*>(m_worker);
    // The destructor waits for the worker thread, so this outlives the read; a result that arrives
    // after this is gone is dropped by Qt with the queued call.
    QMetaObject::invokeMethod(worker, [this, worker, guard, contents, count, selection, done = std::move(done)] {
        // This runs on the worker thread, where the reader is given readTimeoutMs. Its snapshot is
        // then queued back to this object's thread.
        PasteboardSnapshot snapshot = worker->reader.read(contents, count, readTimeoutMs, selection);
        QMetaObject::invokeMethod(
            this,
            [guard, done, snapshot = std::move(snapshot)] {
                if (guard)
                    done(snapshot);
            },
            Qt::QueuedConnection);
    });
}
