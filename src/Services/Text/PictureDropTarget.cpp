/*
 * Filters one widget's drag and drop events: only drops PicturePaste accepts are taken and passed
 * to OCRHandler::processDrop. Every drag event is consumed, so the widget's own drop handling
 * never runs; other events pass through.
 */
#include "Services/Text/PictureDropTarget.h"

#include "Services/Text/OCRHandler.h"
#include "Services/Text/PicturePaste.h"

#include <QDropEvent>
#include <QWidget>

// Parenting to the widget ties this filter's lifetime to it.
PictureDropTarget::PictureDropTarget(QWidget& widget, OCRHandler& recognition)
    : QObject(&widget), m_recognition(recognition) {
    widget.setAcceptDrops(true);
    widget.installEventFilter(this);
}

bool PictureDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (PicturePaste::acceptsDrop(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true keeps the widget from handling even a refused drag itself.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!PicturePaste::acceptsDrop(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        // Taken whatever comes of it; the outcome shows in the draft or not at all.
        m_recognition.processDrop(drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
