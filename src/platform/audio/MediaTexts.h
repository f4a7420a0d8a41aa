#pragma once

#include <QString>

// What the decoder says about a file it cannot take. Shown to people after "Could not import the
// audio." and the like, so each names the file and says what is wrong with it in plain words.
namespace vellis::mediatexts {

inline QString notFound(const QString& name) {
    return QStringLiteral("“%1” could not be found.").arg(name);
}
inline QString folderNotFile(const QString& name) {
    return QStringLiteral("“%1” is a folder, not an audio file.").arg(name);
}
inline QString notRegularFile(const QString& name) {
    return QStringLiteral("“%1” is a device, pipe or socket, not an audio file.").arg(name);
}
inline QString emptyFile(const QString& name) {
    return QStringLiteral("“%1” is empty.").arg(name);
}
inline QString cannotOpen(const QString& name, const QString& reason) {
    return QStringLiteral("“%1” could not be opened: %2").arg(name, reason);
}
inline QString notMedia(const QString& name) {
    return QStringLiteral("“%1” is not an audio or video file that can be read.").arg(name);
}
inline QString probeTookTooLong(const QString& name) {
    return QStringLiteral("“%1” took too long to read; it may not be an audio or video file.").arg(name);
}
inline QString noAudioTrack(const QString& name) {
    return QStringLiteral("“%1” has no audio track.").arg(name);
}
inline QString noAudio(const QString& name) {
    return QStringLiteral("“%1” contains no audio.").arg(name);
}

}  // namespace vellis::mediatexts
