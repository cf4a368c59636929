#pragma once

#include "Platform/Timestamp.h"
#include "Services/Clipboard/ClipboardEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

class Clock;
class Defaults;
class ClipboardWriter;
class Pasteboard;
class PasteboardWatch;
class Timer;
struct PasteboardSnapshot;

// The clipboard history: every text copied anywhere while Brimwell runs, captured on the 0.5 s beat
// of the pasteboard watch (its ticks keep a 0.5 s beat from launch, but only a change of the
// pasteboard arms the next one, so an idle clipboard wakes nothing), de-duplicated (canonically equal texts
// are one entry), pinned entries first, unpinned ones expired after the retention period, kept in
// "clipboard.json". Created once at launch by the composition root; capture then runs for the life of the
// process.
class ClipboardManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ClipboardEntry> history READ history NOTIFY historyChanged)
    Q_PROPERTY(int retentionDays READ retentionDays WRITE setRetentionDays NOTIFY retentionDaysChanged)

public:
    static constexpr int pollIntervalMs = 500; // the pasteboard watch's beat
    static constexpr int sweepIntervalMs = 3600 * 1000;
    static constexpr int defaultRetentionDays = 30;
    // Longer than a century keeps entries for ever (and keeps the arithmetic far from overflow).
    static constexpr qint64 longestRetentionDays = 36500;
    // "clipboard.json" is read only up to JsonFile's cap, so what is written stays well below it: a
    // copied text that takes more than largestEntrySize in the file is not kept (the panel says
    // the copied text is still on the clipboard but too large for the history), and when the history passes
    // historyBudget the least recently copied unpinned entries go.
    static constexpr qint64 largestEntrySize = qint64(2) << 20;
    static constexpr qint64 historyBudget = qint64(24) << 20;

    // filePath empty: the history lives in memory only.
    ClipboardManager(PasteboardWatch& watch, Defaults& defaults, Clock& clock, QString filePath,
                     QObject* parent = nullptr);
    ~ClipboardManager() override;

    // "clipboard.json" in the Brimwell folder under the user's data folder.
    static QString defaultFilePath();
    QString filePath() const;
    // Blocks until the file holds every change made so far (it is written on a thread of its own).
    void waitUntilSaved();
    // The same from the quit's last resort, on another thread, while the interface thread is held
    // up: every change handed to the writer is written (see JsonFileWriter::finishAtExit()).
    void finishSavingAtExit();

    // Stored order: the pinned entries, then the unpinned ones.
    const QList<ClipboardEntry>& history() const { return m_history; }
    // Pinned entries first, each group in stored order: what the history page shows.
    QList<ClipboardEntry> sortedHistory() const;

    // Days unpinned entries are kept; below 1, or above longestRetentionDays, keeps them for ever.
    // Setting it stores "clipboard.retentionDays" at once and expires nothing by itself: it applies
    // at the next new capture, the next hourly sweep or the next start.
    int retentionDays() const { return m_retentionDays; }
    void setRetentionDays(int days);

    // Flips the pin of the entry with this id, regroups and saves; an unknown id does nothing.
    void togglePin(const QUuid& id);
    // Forgets every entry, pinned ones too, and saves an empty list.
    void clearHistory();
    // Looks at the pasteboard now, as a tick of the pasteboard watch does.
    void checkPasteboard();

Q_SIGNALS:
    void historyChanged();
    void retentionDaysChanged(int days);

private:
    void load();
    void save();
    void sweep();
    void take(const PasteboardSnapshot& snapshot);
    // Tells the user that a copied text of this many bytes is not kept.
    void refuse(qint64 bytes);
    // knownBytes: the text's size in UTF-8 when the pasteboard told it, else -1.
    void capture(const QString& text, qint64 knownBytes = -1);
    // Drops unpinned entries older than the retention period; does not save.
    void removeExpired();
    // Drops the least recently copied unpinned entries while the history passes historyBudget;
    // does not save.
    void keepWithinBudget();
    void regroup();
    int pinnedCount() const;
    int indexOfText(const QString& text, const QString& key) const;
    void rebuildKeys();
    void addKey(const QString& key);
    void removeKey(const QString& key);
    static QString keyOf(const QString& text);

    PasteboardWatch& m_watch;
    Pasteboard& m_pasteboard;
    Defaults& m_defaults;
    Clock& m_clock;
    std::unique_ptr<ClipboardWriter> m_writer; // null: memory only
    QList<ClipboardEntry> m_history;
    // How many entries hold each text (in canonical composed form): a text never copied before is
    // told at once, without a scan.
    QHash<QString, int> m_keys;
    int m_retentionDays = defaultRetentionDays;
    int m_lastChangeCount = 0;
    bool m_reading = false;
    std::unique_ptr<Timer> m_sweep;
};
