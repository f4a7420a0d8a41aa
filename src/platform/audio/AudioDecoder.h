#pragma once

#include "base/framework/VellisError.h"

#include <QString>

#include <memory>

namespace vellis {

namespace media {
class OpenedMedia;
}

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

// How much of a file the probe may read, and for how long, to learn what it holds. Some demuxers
// meet a file of something else by scanning on to its end while holding on to what they read;
// past either bound the file is refused.
struct MediaProbeLimits {
    qint64 maxBytes = 32 * 1024 * 1024;
    qint64 maxMs = 15'000;
};

// One audio or video file through FFmpeg, opened and probed once; decoding goes on from what the
// probe read. FFmpeg lives in the media module, loaded on the first file: a module that is missing
// or unusable is an AudioDecodeError too. Only local files are opened: a path is never read as a network
// address or another protocol, and the containers it names may not reach beyond files. Blocks its thread; one
// thread at a time. Every failure is an AudioDecodeError whose text says, for a person, what is wrong with
// the file.
class MediaSource {
public:
    // Refuses what is not a readable media file: a missing path, a folder, a device or pipe, an
    // empty file, a file no demuxer recognises within the limits, or one holding neither sound
    // nor picture.
    explicit MediaSource(const QString& path, const MediaProbeLimits& limits = {});
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    // For uncompressed audio the duration is that of the samples present in the file, whatever
    // its header claims.
    const AudioFileInfo& info() const { return _info; }
    // The file's name, as the decoder's messages give it.
    const QString& name() const { return _name; }
    bool hasAudioTrack() const { return _info.channels > 0; }

    // Decodes the best audio track into a WAV file of the program's format (16-bit mono PCM at
    // 16 kHz, with the plain 44-byte header), streaming in small blocks; fails when the track
    // yields no samples. The WAV file is replaced when present and removed again when decoding
    // fails. Once per source: it reads the file to its end.
    void convertToWav(const QString& wavPath);

private:
    QString _name;  // the file's name, for messages
    std::unique_ptr<media::OpenedMedia> _media;
    AudioFileInfo _info;
    bool _decoded = false;
};

}  // namespace vellis
