#pragma once

#include <QString>

namespace vellis::playertexts {

inline const QString untitledRecording = QStringLiteral("Recording");
inline const QString nowPlayingAlbum = QStringLiteral("Vellis");
inline const QString playFailedEvent = QStringLiteral("audio.play-failed");
// U+2212 minus signs.
inline const QString miniBack30 = QStringLiteral("\u221230");
inline const QString back60 = QStringLiteral("\u22121m");
inline const QString back30 = QStringLiteral("\u221230s");
inline const QString forward30 = QStringLiteral("+30s");
inline const QString forward60 = QStringLiteral("+1m");
inline const QString timeSeparator = QStringLiteral(" / ");

inline const QString playRecording = QStringLiteral("Play recording");
inline const QString downloadRecording = QStringLiteral("Download recording");
inline const QString downloading = QStringLiteral("Downloading…");
inline const QString downloadFailed = QStringLiteral("Couldn’t download the recording. Click to retry.");
inline const QString playFailed = QStringLiteral("Couldn’t play this recording.");
inline const QString fileTooLargeTitle = QStringLiteral("File too large");
inline const QString fileTooLargeMessage = QStringLiteral(
    "This audio file is larger than the 128 MB per-file backup limit, so it can’t be backed up to your "
    "account. "
    "It stays available on this device, and the note itself still syncs.");
inline const QString storageFullTitle = QStringLiteral("Storage limit exceeded");
inline const QString storageFullMessage = QStringLiteral(
    "This audio file isn’t backed up because your account’s backup storage is full. To free up space, delete "
    "audio you no longer need from other notes (open a note’s ⋯ menu and choose “Delete audio”). Backups "
    "resume "
    "automatically once space is available.");

}  // namespace vellis::playertexts
