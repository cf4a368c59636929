/*
 * Keeps the clipboard history. Each beat of the pasteboard watch may start one asynchronous read.
 * A text not held yet goes to the head of the unpinned entries; a text already held, matched
 * exactly or in canonical composed form, moves there with a fresh stamp. m_history stays grouped
 * pinned-first and m_keys counts its normalized texts, and every change to the list keeps both in
 * step before save hands the whole list to the writer. Entries expire on capture, on load and on
 * an hourly sweep, and a size budget drops the oldest unpinned ones.
 */
#include "Services/Clipboard/ClipboardManager.h"

#include "Platform/AppPaths.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/JsonFile.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardWatch.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"
#include "Services/Clipboard/ClipboardWriter.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <limits>

Q_LOGGING_CATEGORY(lcClipboard, "com.brimwell.app.Clipboard")

namespace {

// A stored retention read as a number whatever its size; text that is no number counts as absent.
int readRetention(const Defaults& defaults) {
    if (!defaults.containsStored(QString::fromLatin1(SettingsKey::clipboardRetentionDays)))
        return ClipboardManager::defaultRetentionDays;
    bool ok = false;
    const qlonglong stored =
        defaults.value(QString::fromLatin1(SettingsKey::clipboardRetentionDays)).toLongLong(&ok);
    if (!ok)
        return ClipboardManager::defaultRetentionDays;
    // Example: a stored 99999999999 clamps to the largest int, which removeExpired then treats as
    // keeping entries for ever.
    return int(
        std::clamp<qlonglong>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A history at its budget plus one largest entry must still fit under the read cap.
static_assert(ClipboardManager::historyBudget + ClipboardManager::largestEntrySize <
                  JsonFile::defaultMaximumSize,
              "the clipboard history must fit the file's read cap");

} // namespace

static_assert(ClipboardManager::pollIntervalMs == PasteboardWatch::beatMs);

ClipboardManager::ClipboardManager(PasteboardWatch& watch, Defaults& defaults, Clock& clock, QString filePath,
                                   QObject* parent)
    : QObject(parent), m_watch(watch), m_pasteboard(watch.pasteboard()), m_defaults(defaults), m_clock(clock),
      m_sweep(clock.createTimer()) {
    // Whatever is on the pasteboard at launch is not captured.
    m_lastChangeCount = m_pasteboard.changeCount();
    // Read before load, because load expires entries using this retention.
    m_retentionDays = readRetention(m_defaults);
    if (!filePath.isEmpty()) {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        m_writer = std::make_unique<ClipboardWriter>(filePath);
    }
    load();
    removeExpired();
    connect(&m_watch, &PasteboardWatch::tick, this, &ClipboardManager::checkPasteboard);
    connect(m_sweep.get(), &Timer::timeout, this, &ClipboardManager::sweep);
    m_sweep->startRepeating(sweepIntervalMs);
}

ClipboardManager::~ClipboardManager() = default;

QString ClipboardManager::filePath() const {
    return m_writer ? m_writer->path() : QString();
}

void ClipboardManager::waitUntilSaved() {
    if (m_writer)
        m_writer->waitUntilWritten();
}

void ClipboardManager::finishSavingAtExit() {
    if (m_writer)
        m_writer->finishAtExit();
}

QString ClipboardManager::defaultFilePath() {
    return AppPaths::brimwellSupportDirectory() + QStringLiteral("/clipboard.json");
}

QList<ClipboardEntry> ClipboardManager::sortedHistory() const {
    QList<ClipboardEntry> sorted;
    sorted.reserve(m_history.size());
    for (const ClipboardEntry& entry : m_history)
        if (entry.pinned)
            sorted.append(entry);
    for (const ClipboardEntry& entry : m_history)
        if (!entry.pinned)
            sorted.append(entry);
    return sorted;
}

void ClipboardManager::setRetentionDays(int days) {
    // Stored and flushed even when the value is unchanged; only a change emits the signal.
    m_defaults.setValue(QString::fromLatin1(SettingsKey::clipboardRetentionDays), days);
    m_defaults.flush();
    if (days == m_retentionDays)
        return;
    m_retentionDays = days;
    Q_EMIT retentionDaysChanged(days);
}

void ClipboardManager::togglePin(const QUuid& id) {
    const auto found = std::find_if(m_history.begin(), m_history.end(),
                                    [&id](const ClipboardEntry& entry) { return entry.id == id; });
    if (found == m_history.end())
        return;
    found->pinned = !found->pinned;
    // Regrouping is stable, so a newly pinned entry lands at the end of the pinned group and a
    // newly unpinned one at the head of the unpinned group: [P1, P2, U1] with P1 unpinned becomes
    // [P2, P1, U1].
    regroup();
    save();
    Q_EMIT historyChanged();
}

void ClipboardManager::clearHistory() {
    m_history.clear();
    // The key counts are emptied along with the list; otherwise a later copy of a forgotten text
    // would pass the key check and be searched for in vain.
    m_keys.clear();
    save();
    Q_EMIT historyChanged();
}

void ClipboardManager::checkPasteboard() {
    if (m_reading) {
        // Looked at again on the next beat, once the read in flight is done.
        m_watch.wakeAgain();
        return;
    }
    const int count = m_pasteboard.changeCount();
    if (count <= m_lastChangeCount)
        return;
    // A change is taken in once, even when it brings no text.
    m_lastChangeCount = count;
    m_reading = true;
    m_pasteboard.read(Pasteboard::Content::Text, this, [this](const PasteboardSnapshot& snapshot) {
        m_reading = false;
        take(snapshot);
        // A copy made while the read was in flight would otherwise wait for some later change;
        // waking the watch picks it up on the next beat.
        if (m_pasteboard.changeCount() > m_lastChangeCount)
            m_watch.wakeAgain();
    });
}

void ClipboardManager::take(const PasteboardSnapshot& snapshot) {
    if (!snapshot.answered)
        return; // the owner did not answer in time; that copy is skipped
    if (snapshot.secret) {
        qCInfo(lcClipboard) << "Not keeping a copy marked as secret";
        return;
    }
    // An empty text is skipped like a missing one. The size is checked only so that a text too
    // large to be read is still reported.
    if (!snapshot.text || snapshot.text->isEmpty()) {
        // A text too large to be read at all comes with its size only.
        if (snapshot.textSize > largestEntrySize)
            refuse(snapshot.textSize);
        return;
    }
    capture(*snapshot.text, snapshot.textSize);
}

void ClipboardManager::capture(const QString& text, qint64 knownBytes) {
    const QString key = keyOf(text);
    const int found = indexOfText(text, key);
    const int pinned = pinnedCount();
    const Timestamp now = m_clock.now();
    if (found < 0) {
        ClipboardEntry entry{QUuid::createUuid(), text, false, now};
        // Every character takes a byte at least: a text that long needs no counting.
        if (text.size() > largestEntrySize || ClipboardFile::storedSize(entry) > largestEntrySize) {
            // Uses the pasteboard's own byte count when it gave one; otherwise the text's UTF-8
            // size is counted.
            refuse(knownBytes >= 0 ? knownBytes : ClipboardFile::textSize(text));
            return;
        }
        m_history.insert(pinned, std::move(entry));
        addKey(key);
        removeExpired();
        regroup();
        keepWithinBudget();
    } else {
        ClipboardEntry entry = m_history.at(found);
        entry.copiedAt = now;
        // found equals pinnedCount only for the newest unpinned entry, which stays where it is.
        // Its text takes the form just copied, which may differ in composition but shares the same
        // key.
        if (found == pinned) {
            removeKey(keyOf(entry.text));
            entry.text = text;
            addKey(key);
            m_history[found] = entry;
        } else {
            // Any other entry moves: a pinned one to the front of the pinned group, an unpinned
            // one to the head of the unpinned group. It keeps its stored text.
            m_history.removeAt(found);
            m_history.insert(entry.pinned ? 0 : pinnedCount(), entry);
        }
    }
    // Also a fresh stamp is saved, so a restart does not expire a text just copied again.
    save();
    Q_EMIT historyChanged();
}

void ClipboardManager::refuse(qint64 bytes) {
    // Uses SI units with no decimals, so 3,000,000 bytes read as 3 MB.
    const QString size = QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat);
    qCInfo(lcClipboard).noquote() << "Not keeping a copied text of" << size;
    // Each refusal is news of its own.
    static std::atomic_int refused{0};
    // Pasted into a note as well, the paste's notice says this too, and stands for both.
    StorageNotices::report(
        QStringLiteral("clipboard-too-large:%1").arg(++refused),
        QStringLiteral(
            "The copied text (%1) is still on the clipboard, but too large for the clipboard history")
            .arg(size),
        StorageNotices::copiedText(bytes, true));
}

void ClipboardManager::sweep() {
    removeExpired();
    regroup();
    save();
    Q_EMIT historyChanged();
}

void ClipboardManager::removeExpired() {
    if (m_retentionDays < 1 || m_retentionDays > longestRetentionDays)
        return;
    // Example: 30 days give 30 × 86400 = 2,592,000 seconds. An entry stamped exactly at the cutoff
    // is kept, since only older ones go.
    const qint64 period = qint64(m_retentionDays) * 24 * 60 * 60;
    const Timestamp cutoff = m_clock.now().addSeconds(-double(period));
    const auto expired = [&cutoff](const ClipboardEntry& entry) {
        return !entry.pinned && entry.copiedAt < cutoff;
    };
    if (std::none_of(m_history.cbegin(), m_history.cend(), expired))
        return;
    m_history.removeIf(expired);
    rebuildKeys();
}

void ClipboardManager::keepWithinBudget() {
    // Six bytes a character is the most any character takes; most histories end here.
    qint64 bound = 0;
    for (const ClipboardEntry& entry : std::as_const(m_history))
        bound += entry.text.size() * 6 + 128;
    if (bound <= historyBudget)
        return;
    qint64 total = 0;
    for (const ClipboardEntry& entry : std::as_const(m_history))
        total += ClipboardFile::storedSize(entry);
    // The newest unpinned entry, the text just copied, stays.
    const qsizetype newest = pinnedCount();
    bool removed = false;
    // Walks up from the oldest unpinned entry and stops before index newest, so pinned entries are
    // never dropped. If the pinned entries alone pass the budget, the loop simply ends.
    for (qsizetype i = m_history.size() - 1; i > newest && total > historyBudget; --i) {
        total -= ClipboardFile::storedSize(m_history.at(i));
        m_history.removeAt(i);
        removed = true;
    }
    if (removed)
        rebuildKeys();
}

void ClipboardManager::regroup() {
    // stable_partition keeps each group in its own order, which is the recency order that captures
    // rely on.
    std::stable_partition(m_history.begin(), m_history.end(),
                          [](const ClipboardEntry& entry) { return entry.pinned; });
}

int ClipboardManager::pinnedCount() const {
    return int(std::count_if(m_history.cbegin(), m_history.cend(),
                             [](const ClipboardEntry& entry) { return entry.pinned; }));
}

QString ClipboardManager::keyOf(const QString& text) {
    // Composed form makes an e followed by a combining acute accent and the precomposed é share
    // one key.
    return text.normalized(QString::NormalizationForm_C);
}

int ClipboardManager::indexOfText(const QString& text, const QString& key) const {
    // A text whose key has no count cannot be in the history, so most new copies end here without
    // a scan.
    if (!m_keys.contains(key))
        return -1;
    // An exact match is looked for first, so among equivalent entries the one with the same code
    // points wins. Only after that is every entry normalized and compared.
    for (qsizetype i = 0; i < m_history.size(); ++i)
        if (m_history.at(i).text == text)
            return int(i);
    for (qsizetype i = 0; i < m_history.size(); ++i)
        if (keyOf(m_history.at(i).text) == key)
            return int(i);
    return -1;
}

void ClipboardManager::rebuildKeys() {
    m_keys.clear();
    for (const ClipboardEntry& entry : std::as_const(m_history))
        addKey(keyOf(entry.text));
}

void ClipboardManager::addKey(const QString& key) {
    ++m_keys[key];
}

void ClipboardManager::removeKey(const QString& key) {
    const auto found = m_keys.find(key);
    if (found != m_keys.end() && --*found <= 0)
        m_keys.erase(found);
}

void ClipboardManager::load() {
    if (!m_writer)
        return;
    JsonFile file(m_writer->path());
    QByteArray bytes;
    const JsonFile::ReadStatus status = file.read(&bytes);
    // A missing file is the first run's normal case: nothing is logged and the history starts
    // empty.
    if (status == JsonFile::ReadStatus::Missing)
        return;
    QString error = QStringLiteral("the file cannot be read");
    std::optional<QList<ClipboardEntry>> entries;
    if (status == JsonFile::ReadStatus::Read)
        entries = ClipboardFile::decode(bytes, &error);
    if (!entries) {
        qCWarning(lcClipboard).noquote() << "Failed to load clipboard history:" << error;
        // The writer keeps the unreadable file aside before its first write, so the next save does
        // not destroy it.
        m_writer->markUndecodable();
        m_history.clear();
        m_keys.clear();
        return;
    }
    m_history = std::move(*entries);
    // removeExpired rebuilds the keys only when it drops something, so the rebuild below covers a
    // file where nothing expired. regroup is needed because the file's order is taken as written.
    removeExpired();
    regroup();
    rebuildKeys();
}

void ClipboardManager::save() {
    if (m_writer)
        m_writer->write(m_history, m_clock.now());
}
