#pragma once

#include "Platform/Pasteboard.h"

#include <QList>
#include <QMimeData>
#include <QPointer>

#include <memory>

// A pasteboard for tests. copy...() stands for another program's copy (the change count grows and
// changed() is emitted); set...() are Brimwell's own writes through the interface. Reads answer on
// the next turn of the event loop, or are held until deliverReads() while holdReads is set, or come
// back unanswered while answering is false (a hung owner after the bounded wait).
class FakePasteboard final : public Pasteboard {
    Q_OBJECT
public:
    explicit FakePasteboard(QObject* parent = nullptr);
    ~FakePasteboard() override;

    int changeCount() const override { return m_changeCount; }
    void read(Contents contents, QObject* context, ReadCompletion done,
              Selection selection = Selection::clipboard) override;
    // An immediate read, which with another program's copy would wait on its owner.
    const QMimeData* mimeData() const override {
        ++m_immediateReadCount;
        return m_data.get();
    }
    int setMimeData(QMimeData* data) override;

    int copyText(const QString& text);
    int copyImage(const QImage& image);
    int copyMimeData(QMimeData* data); // takes ownership
    // A password manager's copy: the text beside "x-kde-passwordManagerHint" = "secret".
    int copySecret(const QString& text);
    // A change that no one can read any more, e.g. the owner quit at once.
    int copyNothing();
    // Another program's text selected, which PRIMARY reads give; the change count stays.
    void selectText(const QString& text);

    bool answering = true;
    bool holdReads = false;
    // Delivers every held read with the content as it is now; returns how many were delivered.
    int deliverReads();

    int readCount() const { return m_readCount; }
    int immediateReadCount() const { return m_immediateReadCount; }
    int writeCount() const { return m_writeCount; }
    int pendingReadCount() const { return int(m_pending.size()); }

private:
    struct PendingRead {
        Contents contents;
        QPointer<QObject> context;
        ReadCompletion done;
        int changeCount;
        Selection selection;
    };
    int replace(QMimeData* data);
    PasteboardSnapshot snapshotFor(const PendingRead& read) const;

    std::unique_ptr<QMimeData> m_data;
    std::unique_ptr<QMimeData> m_selected;
    int m_changeCount = 0;
    int m_readCount = 0;
    mutable int m_immediateReadCount = 0;
    int m_writeCount = 0;
    QList<PendingRead> m_pending;
};
