/*
 * A key-sequence edit bound to one shortcut name. It writes each accepted chord to the store and
 * always redisplays what the store holds. Gaining focus pauses the backend's grabs; losing focus
 * or being destroyed resumes them, and m_recording keeps pause and resume paired.
 */
#include "Services/Hotkey/ShortcutRecorder.h"

#include "Platform/HotkeyBackend.h"
#include "Services/Hotkey/ShortcutStore.h"

#include <QKeyEvent>

namespace {
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
// Shift alone is not enough: a chord must hold at least one of these.
constexpr Qt::KeyboardModifiers kRequiredModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

ShortcutRecorder::ShortcutRecorder(const QString& name, ShortcutStore& store, HotkeyBackend& backend,
                                   QWidget* parent)
    : QKeySequenceEdit(parent), m_name(name), m_store(&store), m_backend(&backend) {
    setClearButtonEnabled(true);
    showStored();
    // Changes written by anyone to this name refresh the display.
    connect(m_store, &ShortcutStore::shortcutChanged, this, [this](const QString& changed) {
        if (changed == m_name)
            showStored();
    });
    // The clear button empties the sequence without a key press.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        // m_updating tells showStored()'s own setKeySequence() apart from the clear button
        // emptying the field.
        if (!m_updating && sequence.isEmpty())
            clearShortcut();
    });
}

ShortcutRecorder::~ShortcutRecorder() {
    // Resumes the grabs if the recorder is destroyed while it still has focus.
    setRecording(false);
}

void ShortcutRecorder::showStored() {
    const auto shortcut = m_store->shortcut(m_name);
    m_updating = true;
    setKeySequence(shortcut ? QKeySequence(*shortcut) : QKeySequence());
    m_updating = false;
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    // Every key is taken here and the base class never sees it, so it cannot build multi-key
    // sequences.
    event->accept();
    int key = event->key();
    // Only Ctrl, Alt, Shift and Meta count; keypad and group flags are dropped.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kChordModifiers;
    // A modifier on its own is not a chord; the recorder waits for the real key.
    if (ShortcutStore::isModifierKey(key))
        return;
    if (!modifiers) {
        if (key == Qt::Key_Escape) {
            showStored();
            clearFocus();
            return;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            clearShortcut();
            clearFocus();
            return;
        }
    }
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab; // Qt's name for Shift+Tab; the key itself is Tab
    const QKeyCombination chord(modifiers, Qt::Key(key));
    // For example, Shift+A or a bare F5 is refused, and the stored shortcut is kept.
    if (!(modifiers & kRequiredModifiers)) {
        Q_EMIT chordRefused(chord);
        return;
    }
    record(chord);
    // Losing focus runs focusOutEvent, which resumes the grabs so the new chord can take effect.
    clearFocus();
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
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
    m_store->setShortcut(m_name, chord);
    showStored();
    Q_EMIT shortcutChanged(chord);
    Q_EMIT editingFinished();
}

void ShortcutRecorder::clearShortcut() {
    m_store->removeShortcut(m_name);
    showStored();
    Q_EMIT shortcutChanged(std::nullopt);
    Q_EMIT editingFinished();
}

void ShortcutRecorder::setRecording(bool recording) {
    // Repeated calls with the same state do nothing, so pause() and resume() stay balanced.
    if (m_recording == recording)
        return;
    m_recording = recording;
    if (recording)
        m_backend->pause();
    else
        m_backend->resume();
}
