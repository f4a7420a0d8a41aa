#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// The lower-cased text after a path's last dot; empty when there is no dot, when the dot and what
// follows are 7 characters or more, or when that text holds a slash or a backslash (the dot was in
// a folder's name).
QString extensionOf(const QString& path);
// Whether the extension names a video container ("mov", "m4v", "avi", "mkv", "webm"). An ".mp4"
// may hold audio only, so it counts as video only when the caller says so.
bool pathIsUnambiguouslyVideo(const QString& path);
// The suffix of an imported file's kept copy: "." and the file's extension, or ".m4a" without one.
QString keptCopySuffix(const QString& path);

// The decoder's duration of a file; none below 1 ms or when the file cannot be read.
QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path);
// Whether the file has an audio track with at least one channel; false when it cannot be read.
QCoro::Task<bool> hasAudioTrack(QString path);
// Decodes a file's sound into a WAV file of the program's format on a worker thread; throws
// AudioDecodeError when it cannot.
QCoro::Task<> decodeToWav(QString inputPath, QString wavPath);

}  // namespace vellis
