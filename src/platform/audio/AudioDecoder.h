#pragma once

#include "core/framework/VellisError.h"

#include <QString>

namespace vellis {

VELLIS_DECLARE_ERROR(AudioDecodeError, VellisError);

// What the decoder reads from an audio or video file's container.
struct AudioFileInfo {
    qint64 durationMs = 0;  // 0 when the container states none
    int sampleRate = 0;     // of the best audio track; 0 without one
    int channels = 0;       // of the best audio track; 0 without one
    qint64 bitRate = 0;     // of the whole file; 0 when unknown
    QString format;         // the container's short name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm")

    bool operator==(const AudioFileInfo&) const = default;
};

// Audio and video files through FFmpeg. Only local files are opened: a path is never read as a
// network address or another protocol, and the containers it names may not reach beyond files.
// Both calls block their thread and throw AudioDecodeError with FFmpeg's reason.
class AudioDecoder {
public:
    static AudioFileInfo info(const QString& path);
    // Decodes the best audio track into a WAV file of the program's format (16-bit mono PCM at
    // 16 kHz, with the plain 44-byte header), streaming in small blocks. The WAV file is replaced
    // when present and removed again when decoding fails.
    static void convertToWav(const QString& inputPath, const QString& wavPath);
};

}  // namespace vellis
