#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"

#include "Features/Overlay/Shared/KeyHold.h"
#include "Features/Overlay/Shortcuts/ShortcutsPageModel.h"
#include "Services/Hotkey/HotkeyPause.h"
#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Views/Controls/AccessibleRoles.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace {
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers kRequiredModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

ShortcutRecorder::ShortcutRecorder(const QString& name, ShortcutStore& store, HotkeyPause& pause,
                                   QWidget* parent)
    : QKeySequenceEdit(parent), m_name(name), m_store(store), m_pause(pause) {
    // Tab reaches it and its clear button; recording starts only when the user asks for it (a
    // click, or Space or Return), never because the keyboard came to it.
    setFocusPolicy(Qt::StrongFocus);
    AccessibleRoles::markButton(this);
    setClearButtonEnabled(true);
    if (auto* field = findChild<QLineEdit*>())
        field->setAlignment(Qt::AlignCenter);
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
    // A click on the clear button gives the recorder the keyboard before the button sees the
    // click; the button must be known to be pressed so that the click clears and records nothing.
    if (auto* line = findChild<QLineEdit*>()) {
        for (auto* button : line->findChildren<QToolButton*>()) {
            const QAction* action = button->defaultAction();
            if (action && action->objectName() == QLatin1String("_q_qlineeditclearaction"))
                m_clearButton = button;
        }
        // The field fills the recorder, so a click lands on it rather than on the recorder.
        m_field = line;
        m_field->installEventFilter(this);
    }
    if (m_clearButton) {
        m_clearButton->installEventFilter(this);
        m_clearButton->setFocusPolicy(Qt::TabFocus);
    }
}

QToolButton* ShortcutRecorder::clearButton() const {
    return m_clearButton;
}

void ShortcutRecorder::click() {
    setFocus(Qt::OtherFocusReason);
    setRecording(true);
}

bool ShortcutRecorder::event(QEvent* event) {
    // At rest the recorder is a control like any other: Tab and Shift+Tab move on, and the keys
    // it does not take go on to the page. Only while it records does every key come to it.
    if (!m_recording && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return QWidget::event(event);
    return QKeySequenceEdit::event(event);
}

ShortcutRecorder::~ShortcutRecorder() {
    if (m_recording) {
        releaseKeyboard();
        m_pause.resume();
    }
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click on a recorder that kept the keyboard (after a chord, or Escape) records again;
        // one that brings the keyboard starts it once the focus is in.
        if (hasFocus() && !m_startPending)
            setRecording(true);
    }
    if (watched == m_clearButton && event->type() == QEvent::MouseButtonPress) {
        m_startPending = false;
        // Beside the prompt, the button ends the recording and removes the shortcut, as at rest.
        if (m_recording)
            finishRecording();
    }
    return QKeySequenceEdit::eventFilter(watched, event);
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
    // Written as the page's key caps write a shortcut ("Ctrl + Alt + N"), not the edit's own way.
    if (auto* field = findChild<QLineEdit*>())
        field->setText(shortcut ? ShortcutFormatter::splitText(*shortcut) : QString());
    m_updating = false;
    updateToolTip();
    describeForReaders();
}

void ShortcutRecorder::describeForReaders() {
    // A reader says the recorder's name, then what it shows: the keys, or the prompt to type them.
    const auto* field = findChild<QLineEdit*>();
    if (!field)
        return;
    setAccessibleDescription(field->text().isEmpty() ? field->placeholderText() : field->text());
}

QString ShortcutRecorder::shownText() const {
    const auto* field = findChild<QLineEdit*>();
    return field ? field->text() : QString();
}

void ShortcutRecorder::showPrompt() {
    // The field says it waits for keys, rather than showing an empty box.
    m_updating = true;
    setKeySequence(QKeySequence());
    if (auto* field = findChild<QLineEdit*>())
        field->setText(prompt);
    m_updating = false;
    describeForReaders();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!m_recording) {
        // Pressed like a button.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                      event->key() == Qt::Key_Enter)) {
            event->accept();
            setRecording(true);
        } else {
            event->ignore();
        }
        return;
    }
    event->accept();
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
    if (!(modifiers & kRequiredModifiers) || ShortcutsPageModel::actionUsing(m_store, chord, m_name)) {
        Q_EMIT chordRefused(chord);
        return;
    }
    record(chord);
    finishRecording();
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    event->setAccepted(m_recording);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    QKeySequenceEdit::mousePressEvent(event);
    // A click on a recorder that kept the focus after its last chord records again.
    if (hasFocus())
        setRecording(true);
}

void ShortcutRecorder::finishRecording() {
    // The recorder keeps the keyboard, at rest: Tab goes on from here.
    setRecording(false);
}

void ShortcutRecorder::focusInEvent(QFocusEvent* event) {
    QKeySequenceEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        return;
    // Focus given by a click arrives before the click itself: recording starts on the next turn,
    // unless the click was on the clear button.
    m_startPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_startPending)
                setRecording(true);
            m_startPending = false;
        },
        Qt::QueuedConnection);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    m_startPending = false;
    setRecording(false);
    QKeySequenceEdit::focusOutEvent(event);
    // The edit writes its keys its own way ("Ctrl+Alt+T") as it loses the keyboard.
    showStored();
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
    KeyHold::set(this, recording);
    if (recording) {
        m_pause.pause();
        showPrompt();
        // Every chord comes here while it records, also one that another program has grabbed
        // for itself: the keyboard is Brimwell's until the chord, Escape or the focus goes.
        grabKeyboard();
    } else {
        releaseKeyboard();
        m_pause.resume();
        showStored();
    }
    Q_EMIT recordingChanged(recording);
}
