/*
 * Backs the settings page. It reads and writes preferences in the defaults store and the colour
 * scheme, and passes notes, clipboard and screenshot actions on to their services, re-emitting
 * their change signals as the page's own. The clipboard and screenshot managers may be absent.
 * Then each getter answers 0, false or empty, and each setter does nothing. Results of clearing
 * history, moving the notes folder or exporting appear as a status message. showStatus queues a
 * due time for each message, and clearDueStatus, driven by one clock timer, drops a message only
 * if it is still the one shown when its time comes.
 */
#include "Features/Overlay/Settings/SettingsPageModel.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Glass/GlassOpacity.h"
#include "Views/Style/ColorScheme.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cmath>

SettingsPageModel::SettingsPageModel(const Dependencies& dependencies, QObject* parent)
    : QObject(parent), m_defaults(dependencies.defaults), m_notes(dependencies.notes),
      m_clock(dependencies.clock), m_scheme(dependencies.scheme), m_clipboard(dependencies.clipboard),
      m_screenshots(dependencies.screenshots),
      m_homePath(dependencies.homePath.isEmpty() ? QDir::homePath() : dependencies.homePath),
      m_clearTimer(m_clock.createTimer()) {
    // The timer comes from the injected clock, the same clock the due times are read from, so both
    // run on one time source.
    connect(m_clearTimer.get(), &Timer::timeout, this, &SettingsPageModel::clearDueStatus);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        // Only these three keys trigger settingsChanged. The appearance mode reaches the page
        // through the scheme's own changed signal, connected below.
        static const QStringList shownKeys{QString::fromLatin1(SettingsKey::feedbackEnabled),
                                           QString::fromLatin1(SettingsKey::glassOpacity),
                                           QString::fromLatin1(SettingsKey::showToolbarHints)};
        if (shownKeys.contains(key))
            Q_EMIT settingsChanged();
    });
    connect(&m_scheme, &ColorScheme::changed, this, &SettingsPageModel::settingsChanged);
    connect(&m_notes, &NoteStore::notesChanged, this, &SettingsPageModel::notesChanged);
    if (m_clipboard)
        connect(m_clipboard, &ClipboardManager::retentionDaysChanged, this,
                &SettingsPageModel::clipboardChanged);
    connect(&m_notes, &NoteStore::notesDirectoryPathChanged, this, &SettingsPageModel::notesFolderChanged);
    if (m_screenshots) {
        // The section follows the manager at once: the switch, the hint and the limit row.
        connect(m_screenshots, &ScreenshotManager::enabledChanged, this,
                &SettingsPageModel::screenshotsChanged);
        connect(m_screenshots, &ScreenshotManager::permissionChanged, this,
                &SettingsPageModel::screenshotsChanged);
        connect(m_screenshots, &ScreenshotManager::maxCountChanged, this,
                &SettingsPageModel::screenshotsChanged);
        m_screenshots->activate();
    }
    // The callback is optional. The address of the object it returns is kept, so that object must
    // outlive this model.
    if (dependencies.signInState)
        m_signInState = &dependencies.signInState();
}

SettingsPageModel::~SettingsPageModel() = default;

bool SettingsPageModel::feedbackEnabled() const {
    return m_defaults.boolValue(SettingsKey::feedbackEnabled, true);
}

void SettingsPageModel::setFeedbackEnabled(bool enabled) {
    m_defaults.setValue(SettingsKey::feedbackEnabled, enabled);
}

AppearanceMode SettingsPageModel::appearanceMode() const {
    return m_scheme.mode();
}

void SettingsPageModel::setAppearanceMode(AppearanceMode mode) {
    m_defaults.setValue(SettingsKey::appearanceMode, AppearanceModes::rawValue(mode));
}

bool SettingsPageModel::isDark() const {
    return m_scheme.isDark();
}

double SettingsPageModel::glassOpacity() const {
    return GlassOpacity::stored(m_defaults);
}

void SettingsPageModel::setGlassOpacity(double opacity) {
    m_defaults.setValue(SettingsKey::glassOpacity, GlassOpacity::valid(opacity));
}

void SettingsPageModel::resetGlassOpacity() {
    // The old value is read before the write so that glassOpacityReset can carry it. The 0.0 is
    // stored as whatever GlassOpacity::valid makes of it.
    const double from = glassOpacity();
    setGlassOpacity(0.0);
    Q_EMIT glassOpacityReset(from);
}

QString SettingsPageModel::glassOpacityLabel() const {
    return opacityLabel(glassOpacity());
}

QString SettingsPageModel::opacityLabel(double opacity) {
    // Truncates rather than rounds. For example, a valid 0.657 gives 65.7, shown as "65%".
    return QString::number(int(std::trunc(GlassOpacity::valid(opacity) * 100.0))) + u'%';
}

bool SettingsPageModel::showToolbarHints() const {
    return m_defaults.boolValue(SettingsKey::showToolbarHints, true);
}

void SettingsPageModel::setShowToolbarHints(bool show) {
    m_defaults.setValue(SettingsKey::showToolbarHints, show);
}

int SettingsPageModel::recycleBinCount() const {
    return m_notes.recycleBinCount();
}

void SettingsPageModel::restoreAll() {
    // Restoring changes the list, so walk the ids taken beforehand.
    QList<QUuid> binned;
    for (const Note& note : m_notes.notes()) {
        if (!note.isLive())
            binned.append(note.id);
    }
    for (const QUuid& id : binned)
        m_notes.restore(id);
}

void SettingsPageModel::emptyBin() {
    m_notes.emptyRecycleBin();
}

QString SettingsPageModel::notesFolderText() const {
    return displayPath(m_notes.notesDirectoryPath(), m_homePath);
}

QString SettingsPageModel::displayPath(const QString& path, const QString& homePath) {
    QString home = homePath;
    // Trailing slashes are stripped, but a lone "/" is kept so that it is refused below. For
    // example, "/home/u/" becomes "/home/u".
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    // Only the home folder itself and what lies inside it: "/home/ada2" is not "~2".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    // With home "/home/u": "/home/u" gives "~", "/home/u/notes" gives "~/notes", and "/home/u2" or
    // "/srv/notes" come back unchanged.
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

void SettingsPageModel::openFolder() {
    m_notes.openNotesFolderInFinder();
}

void SettingsPageModel::changeFolder() {
    // The answer may come after the page has closed; then it has nobody to tell.
    m_notes.changeNotesFolder(
        [self = QPointer<SettingsPageModel>(this)](bool moved, const QStringList& leftOut) {
            if (self)
                self->showCopyStatus(moved ? QStringLiteral("Storage location updated")
                                           : QStringLiteral("Storage location unchanged"),
                                     leftOut);
        });
}

void SettingsPageModel::exportBackup() {
    m_notes.exportNotes(
        [self = QPointer<SettingsPageModel>(this)](bool exported, const QStringList& leftOut) {
            if (self)
                self->showCopyStatus(exported ? QStringLiteral("Backup exported")
                                              : QStringLiteral("Backup cancelled or failed"),
                                     leftOut);
        });
}

namespace {

// A name kept to length characters, its middle given up to an ellipsis.
QString shortened(const QString& name, qsizetype length) {
    // For example, length 10 and a 14-character name give head 4 and a tail of 5: 4 + 1 + 5 = 10
    // characters.
    if (name.size() <= length)
        return name;
    const qsizetype head = (length - 1) / 2;
    return name.first(head) + u'…' + name.last(length - 1 - head);
}

// A name on lines of at most length characters, for a tooltip, which never wraps a long word.
QString onLines(const QString& name, qsizetype length) {
    QStringList lines;
    // Plain slices that ignore word breaks. For example, length 4 turns "abcdefghij" into "abcd",
    // "efgh", "ij". An empty name gives an empty string.
    for (qsizetype at = 0; at < name.size(); at += length)
        lines.append(name.mid(at, length));
    return lines.join(u'\n');
}

} // namespace

void SettingsPageModel::showCopyStatus(const QString& message, const QStringList& leftOut) {
    // With nothing left out, the message is shown alone, for showStatus's default time and with no
    // detail.
    if (leftOut.isEmpty()) {
        showStatus(message);
        return;
    }
    QStringList names;
    // At most leftOutNamesShown names, each one shortened, with a trailing ellipsis when more were
    // left out. The count in the line is the full number.
    for (const QString& name : leftOut.first(std::min(leftOutNamesShown, leftOut.size())))
        names.append(shortened(name, leftOutNameLength));
    if (leftOut.size() > leftOutNamesShown)
        names.append(QStringLiteral("…"));
    const QString line =
        leftOut.size() == 1
            ? QStringLiteral("%1; not copied, as not a file or folder: %2").arg(message, names.first())
            : QStringLiteral("%1; %2 not copied, as not a file or folder: %3")
                  .arg(message, QString::number(leftOut.size()), names.join(QStringLiteral(", ")));
    QStringList detail{QStringLiteral("Not copied, as not a file or folder:")};
    // The detail lists every name left out, broken into lines of twice the shortened length. The
    // message stays up for leftOutMessageMs.
    for (const QString& name : leftOut)
        detail.append(onLines(name, 2 * leftOutNameLength));
    showStatus(line, leftOutMessageMs, detail.join(u'\n'));
}

QList<SettingsPageModel::RetentionChoice> SettingsPageModel::retentionChoices() {
    return {{QStringLiteral("7 days"), 7},
            {QStringLiteral("30 days"), 30},
            {QStringLiteral("90 days"), 90},
            {QStringLiteral("1 year"), 365},
            {QStringLiteral("Forever"), 0}};
}

// A stored 14 is not a choice, so it goes before the first choice that is Forever or longer, which
// is 30: 7, 14, 30, 90, 1 year, Forever. A stored 400 goes just before Forever. A stored 0 always
// matches Forever.
QList<SettingsPageModel::RetentionChoice> SettingsPageModel::retentionMenu() const {
    QList<RetentionChoice> menu = retentionChoices();
    const int stored = retentionDays();
    if (std::none_of(menu.cbegin(), menu.cend(),
                     [stored](const RetentionChoice& c) { return c.days == stored; })) {
        // A number stored some other way is shown as it is, in its place by length.
        const auto at = std::find_if(menu.cbegin(), menu.cend(), [stored](const RetentionChoice& c) {
            return c.days == 0 || c.days > stored;
        });
        menu.insert(at - menu.cbegin(), {QStringLiteral("%1 days").arg(stored), stored});
    }
    return menu;
}

int SettingsPageModel::retentionDays() const {
    // Without a clipboard manager this reports 0, which the menu and the description read as
    // Forever.
    return m_clipboard ? m_clipboard->retentionDays() : 0;
}

void SettingsPageModel::setRetentionDays(int days) {
    if (m_clipboard)
        m_clipboard->setRetentionDays(days);
}

QString SettingsPageModel::retentionDescription() const {
    const int days = retentionDays();
    // 0 means no age limit, matching the Forever choice.
    if (days == 0)
        return QStringLiteral("Items are kept indefinitely. Pinned items are never deleted.");
    return QStringLiteral(
               "Items older than %1 days are automatically removed. Pinned items are never deleted.")
        .arg(days);
}

void SettingsPageModel::clearClipboardHistory() {
    if (!m_clipboard)
        return;
    m_clipboard->clearHistory();
    showStatus(QStringLiteral("Clipboard history cleared"));
}

bool SettingsPageModel::screenshotHistoryEnabled() const {
    return m_screenshots && m_screenshots->isEnabled();
}

void SettingsPageModel::setScreenshotHistoryEnabled(bool enabled) {
    if (!m_screenshots)
        return;
    if (enabled)
        m_screenshots->enable();
    else
        m_screenshots->disable();
}

QString SettingsPageModel::screenshotHint() const {
    // Empty while capture is off, when the section hides the hint anyway.
    if (!screenshotHistoryEnabled())
        return {};
    return screenshotPermissionMissing() ? QStringLiteral("Permission required")
                                         : QStringLiteral("Print Screen to capture and copy");
}

bool SettingsPageModel::screenshotPermissionMissing() const {
    // True only while capture is on, so no warning shows for a switched-off manager.
    // screenshotHistoryEnabled also checks m_screenshots before it is dereferenced.
    return screenshotHistoryEnabled() && !m_screenshots->hasPermission();
}

QList<int> SettingsPageModel::maxScreenshotChoices() {
    return {10, 20, 30};
}

QList<int> SettingsPageModel::maxScreenshotsMenu() const {
    QList<int> menu = maxScreenshotChoices();
    const int stored = maxScreenshots();
    // upper_bound slots a stored 25 between 20 and 30, giving 10, 20, 25, 30. Without a manager
    // the stored value is 0, which goes first.
    if (!menu.contains(stored))
        menu.insert(std::upper_bound(menu.cbegin(), menu.cend(), stored) - menu.cbegin(), stored);
    return menu;
}

int SettingsPageModel::maxScreenshots() const {
    return m_screenshots ? m_screenshots->maxCount() : 0;
}

void SettingsPageModel::setMaxScreenshots(int count) {
    // Zero and negative counts are dropped, and so is the current count, so choosing the item
    // already shown writes nothing.
    if (m_screenshots && count > 0 && count != maxScreenshots())
        m_screenshots->setMaxCount(count);
}

void SettingsPageModel::showStatus(const QString& message, int shownMs, const QString& detail) {
    m_statusMessage = message;
    m_statusDetail = detail;
    Q_EMIT statusMessageChanged();
    // Every message gets its own check 3 s on (a longer one later); nothing cancels an earlier one.
    const Timestamp due = m_clock.now().addSeconds(shownMs / 1000.0);
    // The queue stays sorted by due time. upper_bound puts a new entry after others due at the
    // same moment, so equal times clear in the order shown. The milliseconds are divided as a
    // double, so 1500 gives 1.5 s.
    const auto at =
        std::upper_bound(m_pendingClears.cbegin(), m_pendingClears.cend(), due,
                         [](const Timestamp& time, const PendingClear& clear) { return time < clear.due; });
    m_pendingClears.insert(at - m_pendingClears.cbegin(), {due, message});
    scheduleNextClear();
}

void SettingsPageModel::clearDueStatus() {
    // Timers count whole milliseconds; a due time within half of one has come.
    const Timestamp now = m_clock.now().addSeconds(0.0005);
    while (!m_pendingClears.isEmpty() && m_pendingClears.first().due <= now) {
        const PendingClear due = m_pendingClears.takeFirst();
        // Cleared only if this message is still the one shown. If message A is replaced by B
        // before A's time, A's entry is dropped and B stays.
        if (m_statusMessage == due.message) {
            m_statusMessage.reset();
            Q_EMIT statusMessageChanged();
        }
    }
    // Re-armed for the earliest entry still pending, if any.
    scheduleNextClear();
}

void SettingsPageModel::scheduleNextClear() {
    if (m_pendingClears.isEmpty())
        return;
    // A due time already passed gives a negative delay. It is clamped to 0, so the timer fires as
    // soon as control returns to the event loop.
    const double seconds = m_pendingClears.first().due.secondsSince(m_clock.now());
    m_clearTimer->start(std::max(0, int(std::lround(seconds * 1000.0))));
}
