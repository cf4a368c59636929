#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class ElidedTextLabel;
class LinkedTextView;
class QVBoxLayout;

// Read-only rendering of a note's text, without its picture links. The compact form, used by list
// rows, shows a one-line title over a two-line preview; the full form shows the whole text,
// selectable, with live web links. The text is always shown as typed, never read as markup.
class NoteViewerView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(qreal baseFontSize READ baseFontSize WRITE setBaseFontSize)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)

public:
    explicit NoteViewerView(QWidget* parent = nullptr);
    NoteViewerView(const QString& text, qreal baseFontSize, const QColor& textColor, bool compact,
                   QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    qreal baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(qreal size);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);

    // In the compact form, room kept clear at the end of the first line shown (beside it a list row
    // may show a date).
    void setFirstLineTrailingRoom(int room);

    // The parts on show: null when the current form or text has none.
    ElidedTextLabel* titleLabel() const;
    ElidedTextLabel* previewLabel() const;
    LinkedTextView* fullTextView() const;

Q_SIGNALS:
    void linkOpened(const QUrl& url);

private:
    void rebuild();

    QString m_text;
    qreal m_baseFontSize = 13;
    QColor m_textColor = Qt::white;
    bool m_compact = true;
    int m_firstLineRoom = 0;
    QVBoxLayout* m_layout = nullptr;
    ElidedTextLabel* m_title = nullptr;
    ElidedTextLabel* m_preview = nullptr;
    LinkedTextView* m_full = nullptr;
};
