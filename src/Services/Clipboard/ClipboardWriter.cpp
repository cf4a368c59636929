#include "Services/Clipboard/ClipboardWriter.h"

namespace {

JsonFile privateFile(const QString& path) {
    JsonFile file(path);
    file.setOwnerOnly(true);
    return file;
}

} // namespace

ClipboardWriter::ClipboardWriter(QString path) : m_writer(privateFile(path)) {}

ClipboardWriter::~ClipboardWriter() = default;

void ClipboardWriter::write(const QList<ClipboardEntry>& entries, Timestamp now) {
    // The list's last copy goes on the writer's thread, not on the interface thread.
    m_writer.write([entries] { return ClipboardFile::encode(entries); }, now);
}
