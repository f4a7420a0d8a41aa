#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vellis {

// The program's one WAV header, for 16-bit mono PCM at 16 kHz: "RIFF" size "WAVE", a 16-byte
// "fmt " chunk, then "data" and its size; the samples follow at byte 44. Every WAV file the
// program writes starts with it, whether from its own PCM or decoded from another file.
inline constexpr int kWavHeaderBytes = 44;
// The header's size fields are 32-bit; larger data cannot be described truthfully.
inline constexpr qint64 kMaximumWavDataBytes = qint64(0xFFFFFFFFu) - 36;

QByteArray wavHeader(quint32 dataBytes);

}  // namespace vellis
