#include "Platform/AtomicFileWrite.h"

#include "Platform/JsonFile.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StorageNotices.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

AtomicFileWrite::AtomicFileWrite(const QString& path, bool ownerOnly) : m_path(path), m_file(path) {
    if (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("its folder cannot be created"));
        return;
    }
    const mode_t mode = ownerOnly ? PrivateFiles::fileMode : PrivateFiles::modeForWriting(path);
    if (!m_file.open(QIODevice::WriteOnly)) {
        fail(m_file.errorString());
        return;
    }
    // The temporary file gets the final mode before a byte is in it.
    if (::fchmod(int(m_file.handle()), mode) != 0) {
        const QString error = qt_error_string(errno);
        m_file.cancelWriting();
        fail(error);
        return;
    }
    m_open = true;
}

AtomicFileWrite::~AtomicFileWrite() {
    if (m_open)
        m_file.cancelWriting();
}

void AtomicFileWrite::write(QByteArrayView bytes) {
    if (!m_open || !m_error.isEmpty() || bytes.isEmpty())
        return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        m_error = m_file.errorString();
}

bool AtomicFileWrite::commit() {
    if (!m_open)
        return false;
    m_open = false;
    if (m_error.isEmpty() && m_file.commit())
        return true;
    const QString error = m_error.isEmpty() ? m_file.errorString() : m_error;
    m_file.cancelWriting();
    return fail(error);
}

bool AtomicFileWrite::fail(const QString& error) {
    qCWarning(lcStorage) << "Cannot write" << m_path << ":" << error;
    StorageNotices::report(QStringLiteral("write:") + m_path,
                           QStringLiteral("Cannot save %1: %2").arg(m_path, error));
    return false;
}
