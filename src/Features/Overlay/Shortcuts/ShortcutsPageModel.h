#pragma once

#include "Features/Overlay/Shortcuts/ShortcutReference.h"

#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <QUuid>

#include <optional>

class HotkeyManager;
class ShortcutStore;

// What the keyboard-shortcuts page decides, without a screen: the five global shortcuts recorded
// in place, and the reference sections below them.
//
// A recorder that is cleared never leaves its name without keys: the row puts back the last keys
// it knew (those stored when the rows were last built, or those last recorded in it), else the
// name's fallback. Every change, recording the keys already set included, renews refreshId, and on
// the next turn of the event loop the rows read their shortcuts again and the sections are built
// anew (sectionsChanged), so every badge shows the new keys. A change of the voice shortcut sets
// push-to-talk up again; after a clear that happens twice, once when the row puts the keys back
// and once as the voice row's change action.
class ShortcutsPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid refreshId READ refreshId NOTIFY refreshIdChanged)
public:
    struct RecorderRow {
        QString name;
        QString description;
        QKeyCombination defaultShortcut;
    };

    ShortcutsPageModel(ShortcutStore& store, HotkeyManager& hotkeys, QObject* parent = nullptr);
    ~ShortcutsPageModel() override;

    // The five recorder rows in page order.
    static const QList<RecorderRow>& recorderRows();
    // The reference sections as they stand now.
    QList<ShortcutReferenceSection> referenceSections() const;

    QUuid refreshId() const { return m_refreshId; }

    // What a row's recorder reported after it stored the recorded keys, or removed them (none).
    void handleShortcutChange(const QString& name, const std::optional<QKeyCombination>& shortcut);
    // What a clear of the row would put back now.
    std::optional<QKeyCombination> lastNonEmptyShortcut(const QString& name) const;

    // What already answers a chord, other than the row's own name: another row's global shortcut
    // (its description) or one of Brimwell's own commands (its title). A chord is never given two
    // actions, which would both fire on it.
    static std::optional<QString> actionUsing(const ShortcutStore& store, QKeyCombination chord,
                                              const QString& exceptName);

    // A chord the row's recorder did not take (without Ctrl, Alt or Meta, or used by another
    // action); the row says why until the recorder stops recording.
    void refuseChord(const QString& name, QKeyCombination chord);
    void recordingEnded(const QString& name);

    // The row's keys are held by another program, so the shortcut does nothing now.
    bool isHeldElsewhere(const QString& name) const;
    // The line shown under a row's description: why its keys do not work (held by another program,
    // or no key of this keyboard types them), or why a chord was not taken; empty when all is well.
    QString notice(const QString& name) const;

    // The close button and Escape.
    void close();

Q_SIGNALS:
    void refreshIdChanged();
    // The rows and sections are to be built anew from the current shortcuts.
    void sectionsChanged();
    void noticeChanged(const QString& name);
    void closeRequested();

private:
    void readRows();
    void scheduleRebuild();
    void setupVoiceHotkey();

    ShortcutStore& m_store;
    HotkeyManager& m_hotkeys;
    QUuid m_refreshId = QUuid::createUuid();
    QHash<QString, std::optional<QKeyCombination>> m_lastNonEmpty;
    QHash<QString, QString> m_refused; // the line that says why, by name
    bool m_rebuildScheduled = false;
};
