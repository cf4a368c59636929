#pragma once

#include <QWidget>

class QVariantAnimation;

// The sign that a picture is being read into the note: a turning arc in the accent colour and a
// short line of dim text, drawn where the recognised text will appear. It only paints; whoever
// shows it decides when.
class ReadingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr char16_t text[] = u"Reading the picture\u2026";

    ReadingIndicator(bool darkScheme, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_darkScheme;
    qreal m_angle = 0;
    QVariantAnimation* m_turn = nullptr;
};
