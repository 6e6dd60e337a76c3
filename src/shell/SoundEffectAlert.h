#pragma once

#include "shell/AlertSound.h"

#include <QString>
#include <QTemporaryFile>
#include <memory>

class QSoundEffect;

// The alert sound through Qt Multimedia: the WAV of [ifood] som, else the program's own tone.
// A machine without an audio device, or a file that cannot be played, is logged once; the
// notification goes on without sound.
class SoundEffectAlert : public AlertSound
{
public:
    // `volume` from 0 to 100.
    SoundEffectAlert(const QString& arquivo, int volume);
    ~SoundEffectAlert() override;

    void play() override;

private:
    void falha(const QString& motivo);

    QTemporaryFile m_tom;
    std::unique_ptr<QSoundEffect> m_efeito;
    bool m_falhaRegistrada = false;
};
