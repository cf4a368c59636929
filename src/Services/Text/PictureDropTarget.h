#pragma once

#include <QObject>

class OCRHandler;
class QWidget;

// Makes a widget take drops of pictures and picture files and hand them to text recognition; every
// other drop (plain text among them) is refused. It filters the widget's own events only and lives
// as long as the widget.
class PictureDropTarget : public QObject {
    Q_OBJECT
public:
    PictureDropTarget(QWidget& widget, OCRHandler& recognition);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OCRHandler& m_recognition;
};
