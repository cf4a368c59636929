#pragma once

#include <QTextEdit>

// The text view inside the rich-text editor. Everything that comes in through the clipboard or a
// drop is taken as plain text (never HTML), pictures and local files dropped on it are left to the
// view around it, and a copy carries picture links rather than the pictures themselves. A paste
// that reaches it is a text paste: a picture paste is taken by the overlay before the key gets
// here, so clipboard contents that offer a picture beside their text paste their text.
class EditorTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit EditorTextView(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool deleteAcrossSoftBreak(QKeyEvent* event);
};
