#pragma once

#include <QWidget>

class Clock;
class Defaults;
class ToolbarModel;
class ToolIconButton;

// The row of icon controls at the top of the notes page: open notes, search, the lock, new note
// and settings. The page connects the four action signals; the lock is the toolbar's own (the
// "toolbarLocked" setting), toggled by its control or by a double click on the row.
class ToolbarView : public QWidget {
    Q_OBJECT
public:
    ToolbarView(Defaults& defaults, Clock& clock, bool darkScheme = true, QWidget* parent = nullptr);

    ToolbarModel& model() const { return *m_model; }
    void setDarkScheme(bool dark);

    ToolIconButton* openNotesButton() const { return m_openNotes; }
    ToolIconButton* searchButton() const { return m_search; }
    ToolIconButton* lockButton() const { return m_lock; }
    ToolIconButton* newNoteButton() const { return m_newNote; }
    ToolIconButton* settingsButton() const { return m_settings; }

Q_SIGNALS:
    void openNotesRequested();
    void searchRequested();
    void newNoteRequested();
    void settingsRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateLock();
    void updateColours();

    ToolbarModel* m_model = nullptr;
    bool m_dark = true;
    ToolIconButton* m_openNotes = nullptr;
    ToolIconButton* m_search = nullptr;
    ToolIconButton* m_lock = nullptr;
    ToolIconButton* m_newNote = nullptr;
    ToolIconButton* m_settings = nullptr;
};
