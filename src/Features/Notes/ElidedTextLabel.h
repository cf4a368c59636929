#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

// Plain text over at most a given number of lines, wrapped at word boundaries, with an ellipsis
// at the end of the last line when the text does not fit. Nothing in the text is read as markup.
// A text that runs from right to left is laid out and aligned from the right.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextLabel(int maximumLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setExtraLineSpacing(qreal spacing);
    // Room kept clear at the end of the lines (for something drawn beside them, a date); the text
    // wraps and elides that much sooner.
    void setTrailingRoom(int room);
    int trailingRoom() const { return m_trailingRoom; }
    // The lines as drawn at the current width.
    QStringList visibleLines() const;
    // Whether the text runs from the right (its first letter is Arabic, Hebrew...): it is then
    // aligned to the right.
    bool isRightToLeft() const { return m_text.isRightToLeft(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesFor(int width) const;
    QStringList layOutLines(int width) const;
    int heightForLines(int lines) const;

    // The lines at the last few widths asked for: layouts ask for the height at the same widths
    // again and again, and a paint wants the lines once more. Dropped when the text or font changes.
    struct Layout {
        int width = -1;
        QStringList lines;
    };
    mutable std::array<Layout, 4> m_layouts;
    mutable std::size_t m_nextLayout = 0;

    QString m_text;
    QColor m_color;
    int m_maximumLines;
    qreal m_extraSpacing = 0;
    int m_trailingRoom = 0;
};
