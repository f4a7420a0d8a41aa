#pragma once

#include "base/framework/EventLog.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

class Clock;
class PendingAudioNoteStore;

// While a recording that keeps its audio runs, every microphone byte goes unchanged to
// "<app data>/audio/pending/<note id>.pcm"; a file still there at start-up belongs to a
// recording that was cut short.
QString pendingSourceDir(const QString& appDataDir);
QString pendingSourcePath(const QString& appDataDir, const QString& noteId);
// The folder of kept recordings.
QString keptAudioDir(const QString& appDataDir);

// Recordings and their segments are named by the time in microseconds: prefix, stamp, suffix. The
// stamp answered is the clock's, moved on past every stamp that a file in the folder already
// carries with one of the suffixes, so a new file never replaces an existing one (two made within
// one clock tick, or a clock set back).
qint64 freshAudioStamp(const QString& folder, const Clock& clock, const QStringList& suffixes,
                       const QString& prefix = QString());
// The kinds of kept recording: AAC, and WAV where encoding failed or raw audio was recovered. One
// stamp names one recording, whatever its kind.
QStringList keptAudioSuffixes();

// Where a note's recording is now: the stored path when a file is there; else, when a file is in
// the kept-audio folder under the stored path's last segment (the folder moved, say after a
// reinstall), that path; else none. A missing file is no failure.
std::optional<QString> resolveKeptAudioPath(const QString& storedPath, const QString& appDataDir);

// Where a recording restored from its backup is kept: "<app data>/audio_cache/<backup id><ext>",
// the cache folder made when missing. The extension is the source path's from its last "." when
// that is "." and 1 to 5 letters or digits, else ".m4a". A backup id comes from the service, so
// one that is empty, "." or "..", or holds anything but letters, digits, ".", "_" and "-", gives
// none.
std::optional<QString> audioBackupCachePath(const QString& backupId, const QString& appDataDir,
                                            const std::optional<QString>& sourcePath = std::nullopt);

// A note's playable recording on this device: its kept file (resolveKeptAudioPath), else the copy
// restored from its backup when that file exists, else none. Recording paths and backup ids can
// come from another device: a file that is not directly in the app's "audio" or "audio_cache"
// folder (links resolved) counts as missing.
std::optional<QString> localAudioPathFor(const std::optional<QString>& audioPath,
                                         const std::optional<QString>& backupId, const QString& appDataDir);

// Whether the path names a file directly in the kept-audio folder. A recording path read from a
// note can come from another device; only such a path is ever deleted.
bool isKeptAudioPath(const QString& path, const QString& appDataDir);

// Turns the raw audio of interrupted recordings into WAV recordings of their pending notes.
// Never fails: a file that cannot be converted, or whose note cannot be updated, stays for the
// next start (without leaving a half-made WAV behind; why it could not be converted is logged); a
// file whose note is gone, finished or already has a recording is deleted. The store, clock and
// log must outlive the task.
QCoro::Task<> recoverPendingSourceAudio(PendingAudioNoteStore& notes, QString appDataDir, const Clock& clock,
                                        EventLog& log = EventLog::shared());

}  // namespace vellis
