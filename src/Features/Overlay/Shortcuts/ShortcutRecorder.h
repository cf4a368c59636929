#pragma once

#include <QKeyCombination>
#include <QKeySequenceEdit>

#include <optional>

class HotkeyPause;
class QLineEdit;
class QToolButton;
class ShortcutStore;

// Records one global shortcut for one shortcut name. It shows the name's stored shortcut; a click,
// or Space or Return while it has the keyboard, starts recording ("Type shortcut…"), and the next
// chord is stored at once and ends it. Tab reaches it and then its clear button; a screen reader
// hears a button named by what the shortcut does, described by the keys it shows. A chord needs
// Ctrl, Alt or Meta (a bare key or Shift+key would take that key from every program), and one
// that another action already uses (another global shortcut, one of Brimwell's commands) is
// refused, since both would fire on it; Escape cancels, Backspace or Delete (or the clear button)
// removes the name's shortcut. While it records, every other taker of shortcut keys is paused, so the keys of
// an existing shortcut reach it, and it holds the keyboard, so that keys another program has taken for itself
// reach it too.
class ShortcutRecorder : public QKeySequenceEdit {
    Q_OBJECT
public:
    static inline const QString prompt = QStringLiteral("Type shortcut\u2026");

    ShortcutRecorder(const QString& name, ShortcutStore& store, HotkeyPause& pause,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    QString name() const { return m_name; }
    bool isRecording() const { return m_recording; }

    // The stored keys are held by another program: the recorder says so and asks for others.
    void setHeldElsewhere(bool held);
    bool isHeldElsewhere() const { return m_heldElsewhere; }
    // The text the recorder shows at rest: the stored shortcut as the page's key caps write it.
    QString shownText() const;
    // The field's clear button, which Tab reaches after the recorder.
    QToolButton* clearButton() const;

public Q_SLOTS:
    // Starts recording, as a click on the field does (a screen reader's press action).
    void click();

Q_SIGNALS:
    // After the store has the new shortcut, or none when the user cleared it.
    void shortcutChanged(const std::optional<QKeyCombination>& shortcut);
    // A chord without Ctrl, Alt or Meta, or one another action uses, was pressed and not taken;
    // recording goes on.
    void chordRefused(QKeyCombination chord);
    void recordingChanged(bool recording);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showStored();
    void showPrompt();
    void describeForReaders();
    void record(QKeyCombination chord);
    void clearShortcut();
    void setRecording(bool recording);
    void finishRecording();
    void updateToolTip();

    QString m_name;
    ShortcutStore& m_store;
    HotkeyPause& m_pause;
    bool m_recording = false;
    bool m_updating = false;
    bool m_heldElsewhere = false;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clearButton = nullptr;
    bool m_startPending = false; // focused by a click that has not arrived yet
};
