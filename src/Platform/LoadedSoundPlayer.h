#pragma once

#include "Platform/SoundPlayer.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class EngineModule;

// The sounds compiled into Brimwell, played through the audio module, which is loaded off the
// interface thread ahead of the first sound (prepare()). A sound asked for while the module is still
// loading plays as soon as it is in; without the module, sounds are silent (the module's loader has
// said why in the log).
class LoadedSoundPlayer final : public SoundPlayer {
public:
    using MakeOutput = std::function<std::unique_ptr<SoundOutput>()>;

    // module: where the output's code comes from, or null when it is linked in; make: the output,
    // null when it cannot be had. The output is made on this thread, at the first sound.
    LoadedSoundPlayer(EngineModule* module, MakeOutput make);
    ~LoadedSoundPlayer() override;

    bool hasSound(const QString& name) const override;
    void play(const QString& name, double volume) override;
    void prepare() override;

private:
    struct Waiting {
        QString path;
        double volume;
    };

    void playNow(const QString& path, double volume);

    EngineModule* const m_module;
    const MakeOutput m_make;
    std::unique_ptr<SoundOutput> m_output;
    bool m_made = false;
    QList<Waiting> m_waiting;
    QObject m_loadWatch; // last: goes first, with any wait for the module
};
