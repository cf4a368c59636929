#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// An atomic write whose bytes come in pieces, so that a large file never has to be whole in
// memory: the bytes go to a temporary file beside the path (0600 unless the file's owner gave it a
// mode of their own; ownerOnly: 0600 whatever it was), which replaces the file only when commit()
// succeeds. Missing folders are created (0700). A failure is logged and the user is told, once.
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(const QString& path, bool ownerOnly = false);
    ~AtomicFileWrite(); // an uncommitted write leaves the file as it was

    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    // False when the temporary file could not be made (already reported).
    bool isOpen() const { return m_open; }
    // Appends bytes. After a failure nothing more is written and commit() reports it.
    void write(QByteArrayView bytes);
    // Replaces the file with what was written, waiting for the disk; false (reported) on failure.
    bool commit();

private:
    bool fail(const QString& error);

    QString m_path;
    QSaveFile m_file;
    bool m_open = false;
    QString m_error;
};
