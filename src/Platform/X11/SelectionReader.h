#pragma once

#include "Platform/Pasteboard.h"

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Reads the CLIPBOARD or PRIMARY selection of another X client over a connection of its own, waiting at most
// a given time for the owner to answer (ICCCM conversions, INCR transfers included). Meant for a
// worker thread: every call blocks that thread, never the interface.
class SelectionReader {
public:
    explicit SelectionReader(QByteArray displayName);
    ~SelectionReader();

    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // False when the display cannot be reached; read() then answers nothing.
    bool isConnected() const;

    PasteboardSnapshot read(Pasteboard::Contents contents, int changeCount, int timeoutMs,
                            Pasteboard::Selection selection = Pasteboard::Selection::clipboard);

private:
    using Deadline = std::chrono::steady_clock::time_point;
    struct Property {
        uint32_t type = 0;
        uint8_t format = 0;
        QByteArray bytes;
    };

    bool connect();
    uint32_t atom(const char* name);
    QString atomName(uint32_t atom);
    // keepAtMost: the most bytes of the value kept; a larger one is read to its end (so that its
    // owner is free again) and comes back empty, its size in m_incrementalSize or m_propertySize.
    std::optional<Property> convert(uint32_t target, Deadline deadline, qint64 keepAtMost);
    std::optional<Property> takeProperty();
    std::optional<Property> readIncrementally(Deadline deadline, qint64 keepAtMost);
    // Waits for an event of the given response type on our window; false on time-out.
    bool waitFor(uint8_t responseType, Deadline deadline, void* out, size_t outSize);

    QByteArray m_displayName;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_window = 0;
    QHash<QByteArray, uint32_t> m_atoms;
    QHash<uint32_t, QString> m_names;
    qint64 m_announcedSize = -1;   // of the last incremental transfer
    qint64 m_incrementalSize = -1; // bytes it brought
    qint64 m_valueSize = -1;       // of the last value converted, however it came
    std::chrono::milliseconds m_timeout{0};
    uint32_t m_selection = 0; // the selection being read
};
