/*
 * Holds a copy of the manager's sorted history and replaces it wholesale, with a model reset, on
 * every historyChanged. The selection and hover are row indices, and the entry shown whole is an
 * id. Changing the selection or hover emits dataChanged only for the old and new rows, on the two
 * flag roles. Row actions look entries up by id, so an id that has left the history does nothing.
 * Copying back and saving end with closeRequested, which the host handles.
 */
#include "Features/Overlay/Clipboard/ClipboardPageModel.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Shared/SpokenRow.h"
#include "Platform/Pasteboard.h"
#include "Services/Clipboard/ClipboardManager.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QLocale>

ClipboardPageModel::ClipboardPageModel(ClipboardManager& manager, Pasteboard& pasteboard, NoteStore& notes,
                                       QObject* parent)
    : QAbstractListModel(parent), m_manager(manager), m_pasteboard(pasteboard), m_notes(notes),
      m_entries(manager.sortedHistory()) {
    // Every change to the history reloads the whole list.
    connect(&m_manager, &ClipboardManager::historyChanged, this, &ClipboardPageModel::reload);
}

ClipboardPageModel::~ClipboardPageModel() = default;

int ClipboardPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ClipboardPageModel::data(const QModelIndex& index, int role) const {
    // Rows past the end, which a view may ask for during a reset, return an empty value.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ClipboardEntry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case IdRole:
        return QVariant::fromValue(entry.id);
    case PinnedRole:
        return entry.pinned;
    case CopiedAtRole:
        return QVariant::fromValue(entry.copiedAt);
    case SelectedRole:
        return index.row() == m_selected;
    case HoveredRole:
        return index.row() == m_hover;
    // timeText puts the time under the date on a new line. The line break becomes a space, so the
    // spoken name reads on one line.
    case Qt::AccessibleTextRole:
        // The date as the row shows it, on one line.
        return SpokenRow::name(entry.text, timeText(entry.copiedAt.toLocalDateTime()).replace(u'\n', u' '),
                               entry.pinned);
    default:
        return {};
    }
}

QString ClipboardPageModel::timeText(const QDateTime& copiedAt) {
    // A default QLocale follows the application's current locale.
    const QLocale locale;
    return locale.toString(copiedAt.date(), QLocale::ShortFormat) + u'\n' +
           locale.toString(copiedAt.time(), QLocale::ShortFormat);
}

int ClipboardPageModel::rowOf(const QUuid& id) const {
    // A linear scan by id; -1 when no entry matches.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).id == id)
            return int(i);
    return -1;
}

void ClipboardPageModel::reload() {
    // Emptiness is captured before the reset, so emptyChanged fires only when emptiness actually
    // flips.
    const bool wasEmpty = isEmpty();
    beginResetModel();
    m_entries = m_manager.sortedHistory();
    endResetModel();
    // An entry shown whole that is gone after the reload is closed. With no entry shown whole,
    // closeWhole returns at once.
    if (rowOf(m_shownWhole) < 0)
        closeWhole();
    if (wasEmpty != isEmpty())
        Q_EMIT emptyChanged(isEmpty());
}

void ClipboardPageModel::appear() {
    closeWhole();
    setHover(-1);
    setSelected(-1, false);
}

void ClipboardPageModel::disappear() {
    appear();
}

bool ClipboardPageModel::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // While an entry is shown whole, every key is taken. A modifier key alone, such as Shift,
    // leaves the entry open.
    if (!m_shownWhole.isNull()) {
        // As letting the pointer go closes a held entry; the key does nothing more.
        if (!ShortcutStore::isModifierKey(key))
            closeWhole();
        return true;
    }
    // The menu key is checked before the modifier test below, because Shift+F10 carries Shift.
    if (RowActions::isMenuKey(key, modifiers)) {
        if (m_selected >= 0 && m_selected < m_entries.size())
            Q_EMIT actionsRequested(m_selected);
        return true;
    }
    // The keypad flag comes with the arrows and Enter of some keyboards; it is no modifier here.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Up:
        navigateUp();
        return true;
    case Qt::Key_Down:
        navigateDown();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        copySelected();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void ClipboardPageModel::navigateUp() {
    if (m_entries.isEmpty())
        return;
    // With five entries and nothing selected, Up selects row 4 at once; from row 2 it glides to
    // row 1; at row 0 it stays put.
    if (m_selected < 0)
        setSelected(int(m_entries.size()) - 1, false);
    else if (m_selected >= 1)
        setSelected(m_selected - 1, true);
}

void ClipboardPageModel::navigateDown() {
    if (m_entries.isEmpty())
        return;
    // Down from no selection starts at row 0; on the last row it stays put.
    if (m_selected < 0)
        setSelected(0, false);
    else if (m_selected < m_entries.size() - 1)
        setSelected(m_selected + 1, true);
}

void ClipboardPageModel::copySelected() {
    if (m_selected < 0 || m_selected >= m_entries.size())
        return;
    copyToClipboard(m_entries.at(m_selected).text);
}

void ClipboardPageModel::copyToClipboard(const QString& text) {
    // An empty text neither reaches the pasteboard nor closes the page.
    if (text.isEmpty())
        return;
    m_pasteboard.setText(text);
    close();
}

void ClipboardPageModel::copyEntry(const QUuid& id) {
    const int row = rowOf(id);
    if (row >= 0)
        copyToClipboard(m_entries.at(row).text);
}

void ClipboardPageModel::togglePin(const QUuid& id) {
    if (rowOf(id) >= 0)
        m_manager.togglePin(id);
}

void ClipboardPageModel::saveAsNote(const QUuid& id) {
    const int row = rowOf(id);
    if (row < 0 || m_entries.at(row).text.isEmpty())
        return;
    // Text that is blank once trimmed makes no note; the page closes all the same.
    m_notes.save(m_entries.at(row).text);
    close();
}

void ClipboardPageModel::setHovered(int row, bool hovering) {
    if (hovering)
        setHover(row == m_selected ? -1 : row);
    else
        setHover(-1);
}

void ClipboardPageModel::close() {
    Q_EMIT closeRequested();
}

QList<RowAction> ClipboardPageModel::entryActions(const QUuid& id) {
    const int row = rowOf(id);
    if (row < 0)
        return {};
    // The actions capture the id, not the row, so a reload before a choice is made cannot act on a
    // different entry.
    return {{m_entries.at(row).pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"),
             [this, id] { togglePin(id); }},
            {QStringLiteral("Save as Note"), [this, id] { saveAsNote(id); }},
            {QStringLiteral("Show Whole Text"), [this, id] { showWhole(id); }}};
}

void ClipboardPageModel::showWhole(const QUuid& id) {
    // Reopening the same entry is ignored. Opening a new one first closes the old, so listeners
    // see a close for the old id, then an open for the new one.
    if (id == m_shownWhole || rowOf(id) < 0)
        return;
    closeWhole();
    m_shownWhole = id;
    Q_EMIT shownWholeChanged(id);
}

void ClipboardPageModel::closeWhole() {
    if (m_shownWhole.isNull())
        return;
    // The id is cleared before the signal is sent, so handlers see shownWhole() as null while
    // receiving the old id.
    Q_EMIT shownWholeChanged(std::exchange(m_shownWhole, QUuid()));
}

void ClipboardPageModel::setSelected(int index, bool animated) {
    if (index == m_selected)
        return;
    const int previous = m_selected;
    m_selected = index;
    notifyRow(previous);
    notifyRow(index);
    // -1 is a valid selection, meaning none. The scroll request is sent only for a row in the
    // list.
    Q_EMIT selectedIndexChanged(index, animated);
    if (index >= 0 && index < m_entries.size())
        Q_EMIT scrollToRowRequested(index);
}

void ClipboardPageModel::setHover(int index) {
    if (index == m_hover)
        return;
    const int previous = m_hover;
    m_hover = index;
    notifyRow(previous);
    notifyRow(index);
    Q_EMIT hoverIndexChanged(index);
}

void ClipboardPageModel::notifyRow(int row) {
    // Rows out of range, including -1, are skipped, so the callers need no checks.
    if (row < 0 || row >= m_entries.size())
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {SelectedRole, HoveredRole});
}
