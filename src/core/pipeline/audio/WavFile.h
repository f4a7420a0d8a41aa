#pragma once

#include "core/framework/VellisError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

VELLIS_DECLARE_ERROR(WavFileError, VellisError);

// WAV files of the program's one audio format (16-bit mono PCM at 16 kHz) with a plain 44-byte
// header: "RIFF" size "WAVE", a 16-byte "fmt " chunk, then "data" and the samples.
inline constexpr int kWavHeaderBytes = 44;
// The header's size fields are 32-bit; larger data cannot be described truthfully.
inline constexpr qint64 kMaximumWavDataBytes = qint64(0xFFFFFFFFu) - 36;

QByteArray wavHeader(quint32 dataBytes);
QByteArray pcm16ToWav(QByteArrayView pcm);

// Streams a headerless PCM file into a WAV file (replaced when present), without holding the
// audio in memory. The PCM file is left in place; on failure the WAV file is closed and the
// failure passed on.
void writePcmFileAsWav(const QString& pcmPath, const QString& wavPath);
// The same on a worker thread, so hours of audio do not stall the caller's thread.
QCoro::Task<> pcmFileToWav(const QString& pcmPath, const QString& wavPath);

// The PCM samples of a WAV file in the program's format; throws WavFileError for anything else.
QByteArray readWavPcm(const QString& wavPath);

}  // namespace vellis
