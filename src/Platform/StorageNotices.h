#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// What went wrong with Brimwell's files (a file kept aside, a write that failed, notes that could
// not be read), told to the user on the panel, once per cause for the life of the process. Any
// thread may report; the notices arrive on the main thread.
class StorageNotices : public QObject {
    Q_OBJECT
public:
    explicit StorageNotices(QObject* parent = nullptr);
    ~StorageNotices() override;

    // The notices of this process; made on first use, on the main thread.
    static StorageNotices& shared();

    // cause: what failed and where ("write:/home/…/notes.json"); a cause already reported is
    // not reported again. message: the short sentence shown.
    static void report(const QString& cause, const QString& message);

    // report() on this instance, on its thread.
    void add(const QString& cause, const QString& message);

    // Notices reported and not yet taken by the panel, oldest first.
    QStringList pending() const { return m_pending; }
    QStringList takePending();

Q_SIGNALS:
    void reported(const QString& message);

private:
    QStringList m_causes;
    QStringList m_pending;
};
