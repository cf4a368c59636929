#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

// What went wrong with Brimwell's files (a file kept aside, a write that failed, notes that could
// not be read), told to the user on the panel. Any thread may report; the notices arrive on the
// main thread.
//
// A cause is told once while it lasts: a write that keeps failing is not told again at each of its
// retries in the background. Once its file has been written again the cause is over, and the next
// failure is told anew (a disk that fills, frees and fills again is told twice); so is the failure
// of each new save the user makes (retell()).
class StorageNotices : public QObject {
    Q_OBJECT
public:
    // A matter that two reports may tell, one better than the other (a copied text too large for
    // the clipboard history, and then for the note it was pasted into): a notice on a topic
    // replaces one on the same topic still waiting or on screen, so the user reads one sentence
    // about it. One that yields says nothing while a notice on its topic is there already.
    struct Topic {
        QString name; // empty: no topic, the notice stands alone
        bool yields = false;
    };
    struct Notice {
        QString message;
        Topic topic;
    };

    explicit StorageNotices(QObject* parent = nullptr);
    ~StorageNotices() override;

    // The topic of a copied text of so many bytes (UTF-8) that was too large to keep or to paste.
    static Topic copiedText(qint64 bytes, bool yields) {
        return {QStringLiteral("copied-text:%1").arg(bytes), yields};
    }

    // The notices of this process; made on first use, on the main thread.
    static StorageNotices& shared();

    // cause: what failed and where, as "<kind>:<path>" ("write:/home/…/notes.json"); a cause told
    // already is not told again until its path has been written. message: the sentence shown.
    static void report(const QString& cause, const QString& message);
    static void report(const QString& cause, const QString& message, const Topic& topic);
    // The file at path has been written whole: what went wrong with it before is over.
    static void written(const QString& path);
    // A save the user made begins writing path: should it fail as an earlier one did, that is told
    // again.
    static void retell(const QString& path);

    // report() and written() on this instance, on its thread.
    void add(const QString& cause, const QString& message);
    void add(const QString& cause, const QString& message, const Topic& topic);
    void clear(const QString& path);

    // Notices reported and not yet taken by the panel, oldest first.
    QStringList pending() const;
    QStringList takePending();
    QList<Notice> takePendingNotices() { return std::exchange(m_pending, {}); }

Q_SIGNALS:
    void reported(const QString& message);

private:
    QStringList m_causes;
    QList<Notice> m_pending;
};
