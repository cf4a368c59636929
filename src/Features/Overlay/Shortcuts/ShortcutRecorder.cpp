#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"

#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QKeyEvent>

namespace {
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kRequiredModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

ShortcutRecorder::ShortcutRecorder(const QString& name, ShortcutStore& store, HotkeyPause& pause,
                                   QWidget* parent)
    : QKeySequenceEdit(parent), m_name(name), m_store(store), m_pause(pause) {
    // Recording starts only when the user asks for it, never because the page gave out focus.
    setFocusPolicy(Qt::ClickFocus);
    setClearButtonEnabled(true);
    showStored();
    updateToolTip();
    connect(&m_store, &ShortcutStore::shortcutChanged, this, [this](const QString& changed) {
        if (changed == m_name && !m_recording)
            showStored();
    });
    // The clear button empties the sequence without a key press.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        if (!m_updating && sequence.isEmpty())
            clearShortcut();
    });
}

ShortcutRecorder::~ShortcutRecorder() {
    if (m_recording)
        m_pause.resume();
}

void ShortcutRecorder::setHeldElsewhere(bool held) {
    if (m_heldElsewhere == held)
        return;
    m_heldElsewhere = held;
    updateToolTip();
}

void ShortcutRecorder::updateToolTip() {
    const auto shortcut = m_store.shortcut(m_name);
    if (m_heldElsewhere && shortcut)
        setToolTip(QStringLiteral("%1 is held by another program. Click here and press other keys.")
                       .arg(ShortcutFormatter::text(*shortcut)));
    else
        setToolTip(QStringLiteral("Click and press new keys. Backspace removes them, Escape cancels."));
}

void ShortcutRecorder::showStored() {
    const auto shortcut = m_store.shortcut(m_name);
    m_updating = true;
    setKeySequence(shortcut ? QKeySequence(*shortcut) : QKeySequence());
    m_updating = false;
    updateToolTip();
}

void ShortcutRecorder::showPrompt() {
    // An empty sequence shows the edit's own "Press shortcut" prompt.
    m_updating = true;
    setKeySequence(QKeySequence());
    m_updating = false;
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (!m_recording)
        return;
    int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kChordModifiers;
    if (ShortcutStore::isModifierKey(key))
        return;
    if (!modifiers) {
        if (key == Qt::Key_Escape) {
            finishRecording();
            return;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            clearShortcut();
            finishRecording();
            return;
        }
    }
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab; // Qt's name for Shift+Tab; the key itself is Tab
    const QKeyCombination chord(modifiers, Qt::Key(key));
    if (!(modifiers & kRequiredModifiers)) {
        Q_EMIT chordRefused(chord);
        return;
    }
    record(chord);
    finishRecording();
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    QKeySequenceEdit::mousePressEvent(event);
    // A click on a recorder that kept the focus after its last chord records again.
    if (hasFocus())
        setRecording(true);
}

void ShortcutRecorder::finishRecording() {
    setRecording(false);
    clearFocus();
}

void ShortcutRecorder::focusInEvent(QFocusEvent* event) {
    QKeySequenceEdit::focusInEvent(event);
    setRecording(true);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    setRecording(false);
    QKeySequenceEdit::focusOutEvent(event);
}

void ShortcutRecorder::record(QKeyCombination chord) {
    // Recording the keys already set is a change all the same: it is stored and reported again.
    m_store.setShortcut(m_name, chord);
    showStored();
    Q_EMIT shortcutChanged(chord);
    Q_EMIT editingFinished();
}

void ShortcutRecorder::clearShortcut() {
    m_store.removeShortcut(m_name);
    showStored();
    Q_EMIT shortcutChanged(std::nullopt);
    Q_EMIT editingFinished();
}

void ShortcutRecorder::setRecording(bool recording) {
    if (m_recording == recording)
        return;
    m_recording = recording;
    if (recording) {
        m_pause.pause();
        showPrompt();
    } else {
        m_pause.resume();
        showStored();
    }
    Q_EMIT recordingChanged(recording);
}
