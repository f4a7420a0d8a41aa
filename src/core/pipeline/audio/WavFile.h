#pragma once

#include "base/framework/VellisError.h"
#include "platform/audio/WavHeader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

VELLIS_DECLARE_ERROR(WavFileError, VellisError);

// WAV files of the program's one audio format (16-bit mono PCM at 16 kHz) with the plain 44-byte
// header of WavHeader.h.
QByteArray pcm16ToWav(QByteArrayView pcm);

// Streams a headerless PCM file into a WAV file (replaced when present), without holding the
// audio in memory. The PCM file is left in place; on failure the WAV file is closed and the
// failure passed on.
void writePcmFileAsWav(const QString& pcmPath, const QString& wavPath);
// The same on a worker thread, so hours of audio do not stall the caller's thread.
QCoro::Task<> pcmFileToWav(const QString& pcmPath, const QString& wavPath);

// The PCM samples of a WAV file in the program's format; throws WavFileError for anything else.
QByteArray readWavPcm(const QString& wavPath);

// How many bytes a WAV file's readers look at to find where its samples start.
inline constexpr int kWavProbeBytes = 64;
// Where the samples start, from the first bytes of a WAV file: just past the first "data" marker
// from byte 12 on, or byte 44, the plain header's size, when there is none.
qint64 wavDataOffset(QByteArrayView header);
// Copies the samples of a WAV file, without its header, into a new headerless PCM file (replaced
// when present), block by block. Blocks its thread; both files are closed on every failure.
void copyWavSamples(const QString& wavPath, const QString& pcmPath);

}  // namespace vellis
