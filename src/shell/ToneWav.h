#pragma once

#include <QByteArray>

// A WAV file (16-bit mono PCM) holding a two-note chime, so the program needs no sound file of
// its own to ship.
QByteArray ToneWav(int sampleRate = 22050);
