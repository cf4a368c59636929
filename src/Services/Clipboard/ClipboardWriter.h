#pragma once

#include "Platform/JsonFileWriter.h"
#include "Platform/Timestamp.h"
#include "Services/Clipboard/ClipboardEntry.h"

#include <QList>
#include <QString>

// Encodes and writes "clipboard.json" on a thread of its own, so a capture costs the interface
// neither the encoding of a long history nor the disk's wait. Each write holds the whole list, so
// one still waiting when a newer one arrives is simply replaced by it. The file is kept private
// (0600), and an original that could not be read is kept aside before the first write.
class ClipboardWriter {
public:
    explicit ClipboardWriter(QString path);
    ~ClipboardWriter(); // writes whatever is still waiting

    ClipboardWriter(const ClipboardWriter&) = delete;
    ClipboardWriter& operator=(const ClipboardWriter&) = delete;

    QString path() const { return m_writer.path(); }
    // The file on disk could not be read: keep it aside before writing over it.
    void markUndecodable() { m_writer.markUndecodable(); }
    // Takes a copy of the list (cheap: shared until the manager changes it); now dates a kept-aside
    // file. A failure is logged and the next write tries again.
    void write(const QList<ClipboardEntry>& entries, Timestamp now);
    // Blocks until every write asked for so far is done.
    void waitUntilWritten() { m_writer.waitUntilWritten(); }
    // The process ends without its orderly quit: see JsonFileWriter::finishAtExit(). Any thread.
    void finishAtExit() { m_writer.finishAtExit(); }

private:
    JsonFileWriter m_writer;
};
