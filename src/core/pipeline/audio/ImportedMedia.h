#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

class MediaSource;

// The lower-cased text after a path's last dot; empty when there is no dot, when the dot and what
// follows are 7 characters or more, or when that text holds a slash or a backslash (the dot was in
// a folder's name).
QString extensionOf(const QString& path);
// Whether the extension names a video container ("mov", "m4v", "avi", "mkv", "webm"). An ".mp4"
// may hold audio only, so it counts as video only when the caller says so.
bool pathIsUnambiguouslyVideo(const QString& path);
// The suffix of an imported file's kept copy: "." and the file's extension, or ".m4a" without one.
QString keptCopySuffix(const QString& path);

// Opens and probes a file to import on a worker thread, once and within the decoder's bounds, for
// an audio import: throws AudioDecodeError saying what is wrong with a file that is not media or
// has no audio track.
QCoro::Task<std::shared_ptr<MediaSource>> openAudio(QString path);
// The same for any media file, a video without sound too; none when the file cannot be read.
QCoro::Task<std::shared_ptr<MediaSource>> openMediaQuietly(QString path);

// The decoder's duration of a file; none below 1 ms or when the file cannot be read.
QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path);
// Whether an opened file has an audio track with at least one channel; false for none.
bool hasAudioTrack(const std::shared_ptr<MediaSource>& media);
// Decodes an opened file's sound into a WAV file of the program's format on a worker thread,
// going on from its probe; throws AudioDecodeError when it cannot.
QCoro::Task<> decodeToWav(std::shared_ptr<MediaSource> media, QString wavPath);

}  // namespace vellis
