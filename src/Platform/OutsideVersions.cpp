#include "Platform/OutsideVersions.h"

#include <thread>

OutsideVersions::Look OutsideVersions::look(const std::optional<FileIdentity>& now) const {
    if (!now || now == known)
        return Look::ours;
    // While one merge is out, nothing else is read: two merges of one version must not both join
    // the list, and a later version is read once the list holds the earlier one.
    return reported ? Look::awaited : Look::theirs;
}

void OutsideVersions::accept(const std::optional<FileIdentity>& version) {
    known = version;
    reported.reset();
}

bool OutsideVersions::readSettled(const QString& path, const Read& read,
                                  const ReadIdentity& readIdentity) const {
    // However a program writes, a minute of changes without a pause as long as the settle time is
    // no write that is about to end: what it holds then is judged as it is.
    constexpr std::chrono::seconds kLongest{60};
    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    for (;;) {
        if (read())
            return true;
        const std::optional<FileIdentity> seen = readIdentity();
        std::this_thread::sleep_for(m_settle);
        const std::optional<FileIdentity> now = FileIdentity::of(path);
        if (now == seen || !now || std::chrono::steady_clock::now() >= deadline)
            return false; // it stayed as it was read (or went): that is what it holds
    }
}

void OutsideVersions::keptAside(const QString& path) {
    // A few are enough: each is one version another program left half written.
    constexpr qsizetype kMostKept = 8;
    if (m_kept.size() >= kMostKept)
        m_kept.removeFirst();
    m_kept.append({path, FileIdentity::of(path)});
}

QStringList OutsideVersions::changedKeptAside() {
    QStringList changed;
    m_kept.removeIf([&changed](const Kept& kept) {
        const std::optional<FileIdentity> now = FileIdentity::of(kept.path);
        if (!now)
            return true; // gone: the user took it
        if (now == kept.version)
            return false;
        changed.append(kept.path);
        return true;
    });
    return changed;
}
