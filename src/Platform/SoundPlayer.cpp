/*
 * Plays shipped sounds by name, turning each name into a resource path. One QSoundEffect per name
 * is made at its first play, parented to the application object, and reused after. prepare keeps
 * the base class's empty body.
 */
#include "Platform/SoundPlayer.h"

#include "Platform/AppResources.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectSoundPlayer final : public SoundPlayer {
public:
    bool hasSound(const QString& name) const override { return !AppResources::soundPath(name).isEmpty(); }

    void play(const QString& name, double volume) override {
        const QString path = AppResources::soundPath(name);
        // Names without a resource path play nothing, as hasSound reports them absent.
        if (path.isEmpty())
            return;
        QPointer<QSoundEffect>& effect = m_effects[name];
        if (!effect) {
            effect = new QSoundEffect(QCoreApplication::instance());
            effect->setSource(QUrl(QStringLiteral("qrc") + path));
        }
        effect->setVolume(float(volume));
        effect->play();
    }

private:
    QHash<QString, QPointer<QSoundEffect>> m_effects;
};

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::create() {
    return std::make_unique<EffectSoundPlayer>();
}
