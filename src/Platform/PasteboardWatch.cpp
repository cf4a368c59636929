/*
 * Each pasteboard change arms the beat, and the beat's tick is passed on as this object's signal,
 * so listeners run on the beat rather than on every change.
 */
#include "Platform/PasteboardWatch.h"

#include "Platform/Beat.h"
#include "Platform/Pasteboard.h"

PasteboardWatch::PasteboardWatch(Pasteboard& pasteboard, Clock& clock, QObject* parent)
    : QObject(parent), m_pasteboard(pasteboard), m_beat(new Beat(clock, beatMs, this)) {
    connect(&m_pasteboard, &Pasteboard::changed, m_beat, &Beat::arm);
    connect(m_beat, &Beat::tick, this, &PasteboardWatch::tick);
}

PasteboardWatch::~PasteboardWatch() = default;

void PasteboardWatch::wakeAgain() {
    m_beat->arm();
}
