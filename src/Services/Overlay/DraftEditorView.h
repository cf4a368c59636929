#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

// A plain editor of the note store's unsaved draft on the overlay glass: what the panel shows when
// no richer root view has been installed. Escape stores the draft and hides the panel.
class DraftEditorView : public QWidget {
    Q_OBJECT
public:
    explicit DraftEditorView(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QPlainTextEdit> m_editor;
};
