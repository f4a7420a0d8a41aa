#pragma once

#include <QString>

#include <QCoro/QCoroTask>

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

// Turns the raw audio of interrupted recordings into WAV recordings of their pending notes.
// Never fails: a file that cannot be converted, or whose note cannot be updated, stays for the
// next start (without leaving a half-made WAV behind); a file whose note is gone, finished or
// already has a recording is deleted.
QCoro::Task<> recoverPendingSourceAudio(PendingAudioNoteStore& notes, QString appDataDir, const Clock& clock);

}  // namespace vellis
