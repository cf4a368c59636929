/*
 * Plays compiled-in sounds by resource path through one QSoundEffect per path, made at its first
 * play and reused after.
 */
#include "Platform/QtSoundOutput.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

QtSoundOutput::~QtSoundOutput() {
    // An effect already destroyed with the application leaves a null pointer here, and deleting
    // null does nothing.
    for (const QPointer<QSoundEffect>& effect : std::as_const(m_effects))
        delete effect.data();
}

void QtSoundOutput::play(const QString& resourcePath, double volume) {
    QPointer<QSoundEffect>& effect = m_effects[resourcePath];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl(QStringLiteral("qrc") + resourcePath));
    }
    effect->setVolume(float(volume));
    effect->play();
}
