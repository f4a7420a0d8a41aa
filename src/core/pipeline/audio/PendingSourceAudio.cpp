#include "core/pipeline/audio/PendingSourceAudio.h"

#include "base/framework/Clock.h"
#include "base/framework/EventLog.h"
#include "base/framework/PrivateFiles.h"
#include "base/framework/VellisError.h"
#include "core/pipeline/audio/AudioTexts.h"
#include "core/pipeline/audio/PendingAudioNoteStore.h"
#include "core/pipeline/audio/WavFile.h"
#include "platform/audio/AudioFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace vellis {

namespace {

const QString kPcmSuffix = QStringLiteral(".pcm");

void removeQuietly(const QString& path) {
    if (QFile::exists(path)) QFile::remove(path);
}

const QString kWavSuffix = QStringLiteral(".wav");

QString freshWavPath(const QString& audioDir, const Clock& clock) {
    return audioDir + QLatin1Char('/') +
           QString::number(freshAudioStamp(audioDir, clock, keptAudioSuffixes())) + kWavSuffix;
}

// The last segment of a path written on this device or another one.
QString lastPathSegment(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

enum class Outcome { Recovered, Obsolete, Kept };

QCoro::Task<Outcome> recoverOne(PendingAudioNoteStore* notes, QString appDataDir, QFileInfo pcm,
                                const Clock* clock, EventLog* log) {
    QString wavPath;
    qint64 bytes = 0;
    const QString noteId = pcm.fileName().chopped(kPcmSuffix.size());
    try {
        bytes = pcm.size();
        if (bytes == 0) co_return Outcome::Obsolete;
        const std::optional<PendingAudioNote> note = co_await notes->findNote(noteId);
        if (!note || !note->isPending || note->hasAudio) co_return Outcome::Obsolete;
        const QString audioDir = keptAudioDir(appDataDir);
        if (!makePrivateFolder(audioDir)) co_return Outcome::Kept;
        wavPath = freshWavPath(audioDir, *clock);
        co_await pcmFileToWav(pcm.filePath(), wavPath);
        restrictToOwner(wavPath);
    } catch (const std::exception& error) {
        log->log(QStringLiteral("audio.recover-failed"), noteId + QLatin1Char(' ') + errorTypeName(error));
        if (!wavPath.isEmpty()) removeQuietly(wavPath);
        co_return Outcome::Kept;
    }
    try {
        co_await notes->attachRecording(noteId, audio_texts::voiceNoteTitle(), wavPath,
                                        audio::pcmDurationMs(bytes));
    } catch (const std::exception&) {
        // A failed update is ignored, not logged: the note does not know this WAV, so it goes and
        // the next start converts again.
        removeQuietly(wavPath);
        co_return Outcome::Kept;
    }
    co_return Outcome::Recovered;
}

QCoro::Task<> recoverAll(PendingAudioNoteStore* notes, QString appDataDir, const Clock* clock,
                         EventLog* log) {
    const QDir pendingDir(pendingSourceDir(appDataDir));
    if (!pendingDir.exists()) co_return;
    const QFileInfoList entries = pendingDir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().endsWith(kPcmSuffix)) continue;
        const Outcome outcome = co_await recoverOne(notes, appDataDir, entry, clock, log);
        if (outcome != Outcome::Kept) removeQuietly(entry.filePath());
    }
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

qint64 freshAudioStamp(const QString& folder, const Clock& clock, const QStringList& suffixes,
                       const QString& prefix) {
    const auto isTaken = [&](qint64 stamp) {
        const QString base = folder + QLatin1Char('/') + prefix + QString::number(stamp);
        for (const QString& suffix : suffixes)
            if (QFileInfo::exists(base + suffix)) return true;
        return false;
    };
    qint64 stamp = clock.nowUs();
    while (isTaken(stamp)) ++stamp;
    return stamp;
}

QStringList keptAudioSuffixes() {
    return {QStringLiteral(".m4a"), kWavSuffix};
}

std::optional<QString> resolveKeptAudioPath(const QString& storedPath, const QString& appDataDir) {
    if (storedPath.isEmpty()) return std::nullopt;
    if (QFileInfo(storedPath).isFile()) return storedPath;
    const QString name = lastPathSegment(storedPath);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    const QString moved = keptAudioDir(appDataDir) + QLatin1Char('/') + name;
    if (moved != storedPath && QFileInfo(moved).isFile()) return moved;
    return std::nullopt;
}

namespace {

QString audioCacheDir(const QString& appDataDir) {
    return appDataDir + QStringLiteral("/audio_cache");
}

// Whether the existing file lies directly in the folder, links resolved.
bool isInside(const QString& file, const QString& folder) {
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty()) return false;
    return QFileInfo(canonicalFile).path() == canonicalFolder;
}

bool isAppAudioFile(const QString& path, const QString& appDataDir) {
    return QFileInfo(path).isFile() &&
           (isInside(path, keptAudioDir(appDataDir)) || isInside(path, audioCacheDir(appDataDir)));
}

}  // namespace

std::optional<QString> audioBackupCachePath(const QString& backupId, const QString& appDataDir,
                                            const std::optional<QString>& sourcePath) {
    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9._-]+\\z"));
    static const QRegularExpression safeExtension(QStringLiteral("^\\.[A-Za-z0-9]{1,5}\\z"));
    if (backupId == QLatin1String(".") || backupId == QLatin1String("..") ||
        !safeId.match(backupId).hasMatch())
        return std::nullopt;
    QString extension = QStringLiteral(".m4a");
    if (sourcePath) {
        const qsizetype dot = sourcePath->lastIndexOf(QLatin1Char('.'));
        const QString tail = dot >= 0 ? sourcePath->mid(dot) : QString();
        if (safeExtension.match(tail).hasMatch()) extension = tail;
    }
    const QString folder = audioCacheDir(appDataDir);
    makePrivateFolder(folder);
    return folder + QLatin1Char('/') + backupId + extension;
}

std::optional<QString> localAudioPathFor(const std::optional<QString>& audioPath,
                                         const std::optional<QString>& backupId, const QString& appDataDir) {
    if (audioPath) {
        if (const auto kept = resolveKeptAudioPath(*audioPath, appDataDir);
            kept && isAppAudioFile(*kept, appDataDir))
            return kept;
    }
    if (backupId) {
        if (const auto restored = audioBackupCachePath(*backupId, appDataDir, audioPath);
            restored && isAppAudioFile(*restored, appDataDir))
            return restored;
    }
    return std::nullopt;
}

bool isKeptAudioPath(const QString& path, const QString& appDataDir) {
    if (path.isEmpty()) return false;
    const QFileInfo file(path);
    return file.isAbsolute() && QDir::cleanPath(file.absolutePath()) ==
                                    QDir::cleanPath(QDir(keptAudioDir(appDataDir)).absolutePath());
}

QCoro::Task<> recoverPendingSourceAudio(PendingAudioNoteStore& notes, QString appDataDir, const Clock& clock,
                                        EventLog& log) {
    return recoverAll(&notes, std::move(appDataDir), &clock, &log);
}

}  // namespace vellis
