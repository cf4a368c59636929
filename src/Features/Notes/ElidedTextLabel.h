#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <utility>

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
    // Where each line starts in `text` and how many characters it takes, for at most the label's
    // number of lines; `text` is the start of the label's text with its line breaks made spaces.
    struct Wrapped {
        QString text;
        QList<std::pair<qsizetype, qsizetype>> lines;
        bool complete = false;
    };
    QStringList linesFor(int width) const;
    // As many lines as linesFor() gives, without cutting the last one.
    int lineCountFor(int width) const;
    QStringList layOutLines(int width) const;
    // Lays out only as much of the text as the lines can hold: a layout asks for the height at
    // several widths while the panel opens, and the whole of a long note is never seen.
    // Counting needs less of the text than drawing: only that the last line begins.
    enum class Purpose { count, draw };
    Wrapped wrap(int width, Purpose purpose) const;
    Wrapped wrapPrefix(int width, qsizetype length, Purpose purpose) const;
    int heightForLines(int lines) const;

    // The lines at the last few widths asked for: layouts ask for the height at the same widths
    // again and again, and a paint wants the lines once more. Dropped when the text or font changes.
    struct Layout {
        int width = -1;
        QStringList lines;
    };
    mutable std::array<Layout, 4> m_layouts;
    mutable std::size_t m_nextLayout = 0;
    // The number of lines at the last few widths a layout asked about.
    struct LineCount {
        int width = -1;
        int lines = 0;
    };
    mutable std::array<LineCount, 4> m_lineCounts;
    mutable std::size_t m_nextLineCount = 0;

    QString m_text;
    QColor m_color;
    int m_maximumLines;
    qreal m_extraSpacing = 0;
    int m_trailingRoom = 0;
};
