/*
 * Holds a clipboard and a primary selection as owned QMimeData. Every copy and setMimeData() goes
 * through replace(), which increments the change count and emits changed(). read() queues a
 * request tagged with the change count at that moment. The queue is delivered on the next event
 * loop turn, or by an explicit deliverReads() when holdReads is set.
 */
#include "FakePasteboard.h"

#include <QPointer>
#include <QTimer>

FakePasteboard::FakePasteboard(QObject* parent)
    : Pasteboard(parent), m_data(std::make_unique<QMimeData>()), m_selected(std::make_unique<QMimeData>()) {}

FakePasteboard::~FakePasteboard() = default;

// A null argument becomes an empty QMimeData, so m_data is never null; the return is the new
// count, so the first copy returns 1.
int FakePasteboard::replace(QMimeData* data) {
    m_data.reset(data ? data : new QMimeData);
    ++m_changeCount;
    Q_EMIT changed();
    return m_changeCount;
}

// Only this path counts as a write; the copy methods share replace() without incrementing
// m_writeCount.
int FakePasteboard::setMimeData(QMimeData* data) {
    ++m_writeCount;
    return replace(data);
}

int FakePasteboard::copyText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return replace(data);
}

int FakePasteboard::copyImage(const QImage& image) {
    auto* data = new QMimeData;
    data->setImageData(image);
    return replace(data);
}

int FakePasteboard::copyMimeData(QMimeData* data) {
    return replace(data);
}

int FakePasteboard::copySecret(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(secretHintFormat(), "secret");
    return replace(data);
}

int FakePasteboard::copyNothing() {
    return replace(nullptr);
}

// Setting the selection neither increments the change count nor emits changed().
void FakePasteboard::selectText(const QString& text) {
    m_selected = std::make_unique<QMimeData>();
    m_selected->setText(text);
}

// The snapshot carries the change count from when the read was queued, not the current one; with
// answering off, that count is all it holds.
PasteboardSnapshot FakePasteboard::snapshotFor(const PendingRead& read) const {
    if (!answering) {
        PasteboardSnapshot unanswered;
        unanswered.changeCount = read.changeCount;
        return unanswered;
    }
    const QMimeData* data = read.selection == Selection::primary ? m_selected.get() : m_data.get();
    return snapshotOf(data, read.changeCount, readable(read.selection, read.contents));
}

void FakePasteboard::read(Contents contents, QObject* context, ReadCompletion done, Selection selection) {
    ++m_readCount;
    m_pending.append(PendingRead{contents, context, std::move(done), m_changeCount, selection});
    if (!holdReads)
        QTimer::singleShot(0, this, [this] { deliverReads(); });
}

int FakePasteboard::deliverReads() {
    // The queue is emptied before any callback runs, so reads queued from inside a callback wait
    // for the next delivery.
    const QList<PendingRead> reads = std::exchange(m_pending, {});
    int delivered = 0;
    for (const PendingRead& read : reads) {
        // A read whose context tests null is dropped without calling done and is not counted in
        // the return.
        if (!read.context)
            continue;
        read.done(snapshotFor(read));
        ++delivered;
    }
    return delivered;
}
