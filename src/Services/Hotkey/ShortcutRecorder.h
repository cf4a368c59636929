#pragma once

#include <QKeyCombination>
#include <QKeySequenceEdit>

#include <optional>

class HotkeyBackend;
class ShortcutStore;

// Records one global shortcut for one shortcut name. It shows the name's stored shortcut; with
// focus it takes the next chord, stores it and lets go of the focus. A chord needs Ctrl, Alt or
// Meta (a bare key or Shift+key would take that key from every program); Escape cancels and
// Backspace or Delete (or the clear button) removes the name's shortcut. While it has focus the
// global grabs are lifted, so the keys of an existing shortcut reach it.
class ShortcutRecorder : public QKeySequenceEdit {
    Q_OBJECT
public:
    ShortcutRecorder(const QString& name, ShortcutStore& store, HotkeyBackend& backend,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    QString name() const { return m_name; }
    bool isRecording() const { return m_recording; }

Q_SIGNALS:
    // After the store has the new shortcut, or none when the user cleared it.
    void shortcutChanged(const std::optional<QKeyCombination>& shortcut);
    // A chord without Ctrl, Alt or Meta was pressed and not taken.
    void chordRefused(QKeyCombination chord);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showStored();
    void record(QKeyCombination chord);
    void clearShortcut();
    void setRecording(bool recording);

    QString m_name;
    ShortcutStore* m_store;
    HotkeyBackend* m_backend;
    bool m_recording = false;
    bool m_updating = false;
};
