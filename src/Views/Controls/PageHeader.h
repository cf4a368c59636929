#pragma once

#include <QFont>
#include <QWidget>

class PageCloseButton;
class QLabel;
class QVBoxLayout;

// The header every overlay page but notes opens with, under its drag strip: the page's title in
// 22 px bold with any lines that explain the page under it, and the round close button at the
// right; all of it PageHeader::sideMargin in from the glass's sides, as the rule under it is. A
// row of the page's own (the to-do tabs) may follow across the header's width.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideMargin = 28;
    static constexpr int topMargin = 24;
    static constexpr int bottomMargin = 16;
    static constexpr int titlePixelSize = 22;

    explicit PageHeader(const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    PageCloseButton* closeButton() const { return m_close; }

    // A line under the title and the lines before it; it wraps rather than being cut.
    QLabel* addLine(const QString& text, int pixelSize, QFont::Weight weight = QFont::Normal);
    // A row across the header's width, spacing below the title block.
    void addRow(QWidget* row, int spacing);

    // The title in primary; the close button in primary at 0.7, turning hover under the pointer.
    void setColors(const QColor& primary, const QColor& hover);
    // A line's own colour.
    static void setLineColor(QLabel* line, const QColor& color);

Q_SIGNALS:
    void closeRequested();

private:
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QLabel* m_title = nullptr;
    PageCloseButton* m_close = nullptr;
};
