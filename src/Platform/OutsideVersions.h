#pragma once

#include "Platform/FileIdentity.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// How a writer thread tells its own versions of a file from another program's (a sync tool, a
// script), for "notes.json" and "todos.json" alike: the version it last read or wrote there is
// known; another program's version, once read and handed to the file's owner to merge, is reported
// until a write names it merged. The file is never written over a version that is neither.
//
// What another program wrote is judged only once it has stopped writing: a file read while it is
// still being written (truncated, half written, a pause, the rest) is read again as long as it
// changes, and only a version that stayed the same for the settle time is taken as it is. One that
// still cannot be read then is kept aside; should it change later (its program went on writing into
// it after all), it is read again and given back once it reads whole.
//
// Used on one writer thread; nothing here is shared.
class OutsideVersions {
public:
    static constexpr std::chrono::milliseconds defaultSettle{1000};

    explicit OutsideVersions(std::chrono::milliseconds settle = defaultSettle) : m_settle(settle) {}

    std::optional<FileIdentity> known;    // last read or written here (nothing: no file)
    std::optional<FileIdentity> reported; // another program's version handed out to be merged

    enum class Look {
        ours,    // the version known here, or no file: it may be written over
        awaited, // another program's version, while a merge is on its way: not yet
        theirs,  // another program's version no one has looked at: read it first
    };
    Look look(const std::optional<FileIdentity>& now) const;
    // A write names this version merged: it is the known one from now on.
    void accept(const std::optional<FileIdentity>& version);

    // Reads what another program wrote at path. read() reads it and says whether it could be read
    // whole; while it could not and the file keeps changing, it is read again, for as long as the
    // file changes within the settle time (at most a minute). readIdentity() gives the version a
    // read found (nothing: none).
    using Read = std::function<bool()>;
    using ReadIdentity = std::function<std::optional<FileIdentity>()>;
    bool readSettled(const QString& path, const Read& read, const ReadIdentity& readIdentity) const;

    // A version that could not be read whole was kept aside at path: it is looked at again when it
    // changes (changedKeptAside()).
    void keptAside(const QString& path);
    // The files kept aside that changed since: each is returned once, and forgotten.
    QStringList changedKeptAside();
    bool hasKeptAside() const { return !m_kept.isEmpty(); }

private:
    struct Kept {
        QString path;
        std::optional<FileIdentity> version;
    };
    std::chrono::milliseconds m_settle;
    QList<Kept> m_kept;
};
