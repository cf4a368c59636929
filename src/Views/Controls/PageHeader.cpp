/*
 * Builds the header as an outer column, with the given margins and no spacing, holding one row. In
 * that row a stretching inner column stacks the title and any lines added later, and the close
 * button sits at the row's top right. addLine appends to the inner column, so lines appear under
 * the title in the order they are added. addRow appends full-width widgets to the outer column
 * below that row. A click on the close button is passed on as closeRequested.
 */
#include "Views/Controls/PageHeader.h"

#include "Views/Controls/PageCloseButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Starts from the application's font, so everything but pixel size and weight follows it.
QFont headerFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(sideMargin, topMargin, sideMargin, bottomMargin);
    m_column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(6);
    m_title = new QLabel(title, this);
    // Plain text, so a title holding markup characters is shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(headerFont(titlePixelSize, QFont::Bold));
    m_title->setAccessibleName(title);
    m_texts->addWidget(m_title);
    row->addLayout(m_texts, 1);
    // The button starts in the palette's text and highlight colours until setColors replaces them.
    m_close = new PageCloseButton(palette().color(QPalette::WindowText), palette().color(QPalette::Highlight),
                                  this);
    connect(m_close, &PageCloseButton::clicked, this, &PageHeader::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignTop);
    m_column->addLayout(row);
}

QLabel* PageHeader::addLine(const QString& text, int pixelSize, QFont::Weight weight) {
    auto* line = new QLabel(text, this);
    line->setTextFormat(Qt::PlainText);
    line->setFont(headerFont(pixelSize, weight));
    line->setWordWrap(true);
    m_texts->addWidget(line);
    return line;
}

void PageHeader::addRow(QWidget* row, int spacing) {
    // The header becomes the row's parent and is responsible for deleting it; the spacing goes in
    // above it.
    row->setParent(this);
    m_column->addSpacing(spacing);
    m_column->addWidget(row);
}

void PageHeader::setColors(const QColor& primary, const QColor& hover) {
    setLineColor(m_title, primary);
    m_close->setColors(primary, hover);
}

void PageHeader::setLineColor(QLabel* line, const QColor& color) {
    // Only WindowText changes; every other role of the label's palette is kept.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
}
