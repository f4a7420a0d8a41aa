#include "core/pipeline/audio/PendingSourceAudio.h"

#include "core/framework/Clock.h"
#include "core/pipeline/audio/AudioFormat.h"
#include "core/pipeline/audio/AudioTexts.h"
#include "core/pipeline/audio/PendingAudioNoteStore.h"
#include "core/pipeline/audio/WavFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellis {

namespace {

const QString kPcmSuffix = QStringLiteral(".pcm");

void removeQuietly(const QString& path) {
    if (QFile::exists(path)) QFile::remove(path);
}

// Named by the time in microseconds like every kept recording; a stamp already taken (two files
// recovered within one clock tick) moves on, so one recovery never overwrites another.
QString freshWavPath(const QString& audioDir, const Clock& clock) {
    qint64 stamp = clock.nowUs();
    QString path;
    do {
        path = audioDir + QLatin1Char('/') + QString::number(stamp++) + QStringLiteral(".wav");
    } while (QFileInfo::exists(path));
    return path;
}

enum class Outcome { Recovered, Obsolete, Kept };

QCoro::Task<Outcome> recoverOne(PendingAudioNoteStore& notes, const QString& appDataDir, const QFileInfo& pcm,
                                const Clock& clock) {
    QString wavPath;
    qint64 bytes = 0;
    QString noteId;
    try {
        noteId = pcm.fileName().chopped(kPcmSuffix.size());
        bytes = pcm.size();
        if (bytes == 0) co_return Outcome::Obsolete;
        const std::optional<PendingAudioNote> note = co_await notes.findNote(noteId);
        if (!note || !note->isPending || note->hasAudio) co_return Outcome::Obsolete;
        const QString audioDir = keptAudioDir(appDataDir);
        if (!QDir().mkpath(audioDir)) co_return Outcome::Kept;
        wavPath = freshWavPath(audioDir, clock);
        co_await pcmFileToWav(pcm.filePath(), wavPath);
    } catch (...) {
        if (!wavPath.isEmpty()) removeQuietly(wavPath);
        co_return Outcome::Kept;
    }
    try {
        co_await notes.attachRecording(noteId, audio_texts::voiceNoteTitle(), wavPath,
                                       audio::pcmDurationMs(bytes));
    } catch (...) {
        // The note does not know this WAV: drop it and convert again at the next start.
        removeQuietly(wavPath);
        co_return Outcome::Kept;
    }
    co_return Outcome::Recovered;
}

}  // namespace

QString pendingSourceDir(const QString& appDataDir) {
    return appDataDir + QStringLiteral("/audio/pending");
}

QString pendingSourcePath(const QString& appDataDir, const QString& noteId) {
    return pendingSourceDir(appDataDir) + QLatin1Char('/') + noteId + kPcmSuffix;
}

QString keptAudioDir(const QString& appDataDir) {
    return appDataDir + QStringLiteral("/audio");
}

QCoro::Task<> recoverPendingSourceAudio(PendingAudioNoteStore& notes, QString appDataDir,
                                        const Clock& clock) {
    const QDir pendingDir(pendingSourceDir(appDataDir));
    if (!pendingDir.exists()) co_return;
    const QFileInfoList entries = pendingDir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().endsWith(kPcmSuffix)) continue;
        const Outcome outcome = co_await recoverOne(notes, appDataDir, entry, clock);
        if (outcome != Outcome::Kept) removeQuietly(entry.filePath());
    }
}

}  // namespace vellis
