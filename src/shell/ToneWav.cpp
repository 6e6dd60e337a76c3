/*
 * Builds a WAV chime entirely in memory. Each note in kNotas is turned into 16-bit little-endian
 * samples and collected in a PCM buffer. A standard RIFF header is then written ahead of those
 * samples. Notes play in table order, and a note with zero frequency produces silence for its
 * duration.
 */
#include "shell/ToneWav.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Nota
{
    double hz;
    int ms;
};

// High then higher, as a shop's door chime: heard over a kitchen's noise without alarming.
constexpr Nota kNotas[] = {{880.0, 180}, {0.0, 40}, {1318.5, 320}};

void escreveNota(QDataStream& out, const Nota& nota, int taxa)
{
    // At the default 22050 Hz, the 180 ms note gives 22050 * 180 / 1000 = 3969 samples, and borda
    // is 220 samples.
    const int amostras = taxa * nota.ms / 1000;
    const int borda = taxa / 100; // 10 ms in and out, so the note starts and ends without a click
    for (int i = 0; i < amostras; ++i) {
        // The envelope rises linearly over the first borda samples, falls over the last ones, and
        // is capped at 1 in between.
        const double envelope = std::min({1.0, double(i) / borda, double(amostras - i) / borda});
        const double valor = nota.hz > 0 ? std::sin(2 * std::numbers::pi * nota.hz * i / taxa) : 0.0;
        // Scaling by 0.6 keeps the peak near 19660, well inside the 16-bit range.
        out << qint16(std::lround(valor * envelope * 0.6 * 32767));
    }
}

} // namespace

QByteArray ToneWav(int sampleRate)
{
    QByteArray pcm;
    {
        QDataStream out(&pcm, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        for (const Nota& nota : kNotas)
            escreveNota(out, nota, sampleRate);
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto marca = [&out](const char(&quatro)[5]) { out.writeRawData(quatro, 4); };
    marca("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4 bytes), the 24-byte fmt chunk
    // and the 8-byte data header make 36, plus the samples.
    out << quint32(36 + pcm.size());
    marca("WAVE");
    marca("fmt ");
    // PCM format 1, one channel, byte rate = rate * 2 and block align 2, because each frame is a
    // single 16-bit sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2)
        << quint16(2) << quint16(16);
    marca("data");
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return wav;
}
