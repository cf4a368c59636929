#pragma once

#include <QWidget>

class QLabel;

// What a page shows in place of an empty list, as the clipboard history and the notes explorer
// do: a large faint symbol, a title and a line that says what to do, centred. It can be made
// clickable, for a state whose remedy lies elsewhere (a page switched off in the settings).
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& symbol, const QString& title, const QString& line, QWidget* parent = nullptr);

    void setTexts(const QString& symbol, const QString& title, const QString& line);
    void setDarkScheme(bool dark);
    // A click anywhere on the state emits clicked(); the pointer shows it.
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();

    QString m_symbolName;
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    bool m_dark = true;
    bool m_clickable = false;
};
