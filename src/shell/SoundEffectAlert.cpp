/*
 * Builds one QSoundEffect, either from the WAV that was configured or, when none is named or the
 * named file is missing, from the built-in tone. The tone is written to a temporary file that
 * stays open for the object's whole life. play checks the default audio output on every call.
 * Every failure goes through falha, which logs only the first one.
 */
#include "shell/SoundEffectAlert.h"

#include "base/uFuncoesUteis.h"
#include "shell/ToneWav.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {
void registra(const QString& motivo)
{
    GravaLogErro(QStringLiteral("TFPrincipal"), QString(), false,
                 QStringLiteral("Som do alerta de novo pedido: %1").arg(motivo),
                 QStringLiteral("AlertaPedido"));
}
} // namespace

SoundEffectAlert::SoundEffectAlert(const QString& arquivo, int volume)
    : m_tom(QDir::temp().filePath(QStringLiteral("quorvane-alerta-XXXXXX.wav"))),
      m_efeito(std::make_unique<QSoundEffect>())
{
    QString fonte = arquivo;
    if (!fonte.isEmpty() && !QFileInfo(fonte).isFile()) {
        registra(QStringLiteral("o arquivo %1 não existe; toca o som padrão").arg(fonte));
        fonte.clear();
    }
    // If the temporary file cannot be opened, fonte stays empty.
    if (fonte.isEmpty() && m_tom.open()) {
        m_tom.write(ToneWav());
        m_tom.flush();
        fonte = m_tom.fileName();
    }
    m_efeito->setSource(QUrl::fromLocalFile(fonte));
    // The volume runs from 0 to 100 and QSoundEffect expects 0.0 to 1.0, so a volume of 75 becomes
    // 0.75.
    m_efeito->setVolume(volume / 100.0);
    QObject::connect(m_efeito.get(), &QSoundEffect::statusChanged, m_efeito.get(), [this] {
        if (m_efeito->status() == QSoundEffect::Error)
            falha(QStringLiteral("%1 não pôde ser tocado").arg(m_efeito->source().toLocalFile()));
    });
}

SoundEffectAlert::~SoundEffectAlert() = default;

void SoundEffectAlert::play()
{
    // The check is made on every play rather than once, so an audio device attached after the
    // start passes it.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        falha(QStringLiteral("nenhum dispositivo de áudio"));
        return;
    }
    if (m_efeito->status() != QSoundEffect::Error)
        m_efeito->play();
}

void SoundEffectAlert::falha(const QString& motivo)
{
    // A shop without speakers would otherwise get a line per minute.
    if (m_falhaRegistrada)
        return;
    m_falhaRegistrada = true;
    registra(motivo);
}
