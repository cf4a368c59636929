#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Clock;
class HoverHint;
class QWidget;
class ToolbarHintLabel;

// The panel's hint label for one control: it shows just below the control once the pointer came
// to rest on it (HoverHint), inside the panel's content, and goes when the pointer leaves or the
// control hides. The panel's controls use it instead of the desktop's tooltip, which would take
// the desktop's look and place.
class ControlHint : public QObject {
    Q_OBJECT
public:
    // offset shifts the label sideways from the control's centre.
    ControlHint(QWidget& control, Clock& clock, const QString& text, bool darkScheme, int offset = 0);
    ~ControlHint() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setDarkScheme(bool dark);
    void setEnabled(bool enabled);
    // The label while it is shown, else null.
    ToolbarHintLabel* visibleLabel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(bool shown);

    QWidget& m_control;
    HoverHint* m_hover = nullptr;
    QPointer<ToolbarHintLabel> m_label;
    QString m_text;
    bool m_dark = true;
    int m_offset = 0;
};
