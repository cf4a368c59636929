#pragma once

#include <QList>
#include <QWidget>

// Buttons of equal width that together span the row, from its left edge to its right one. When the
// row is too narrow for all of them side by side at their natural width, they go on as many rows
// as they need instead of being squeezed; the height follows the width.
class ButtonGrid : public QWidget {
    Q_OBJECT
public:
    explicit ButtonGrid(QWidget* parent = nullptr);

    void addButton(QWidget* button);
    void setSpacing(int spacing);

    // How many buttons stand side by side at a width.
    int columnsFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cellSize() const;
    void arrange();

    QList<QWidget*> m_buttons;
    int m_spacing = 8;
};
