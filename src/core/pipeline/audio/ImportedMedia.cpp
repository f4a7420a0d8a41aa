#include "core/pipeline/audio/ImportedMedia.h"

#include "core/framework/RunOnWorker.h"
#include "platform/audio/AudioDecoder.h"

#include <QStringList>

namespace vellis {

namespace {

// A dot and at most five characters.
constexpr qsizetype kMaximumExtensionLength = 5;

std::optional<AudioFileInfo> infoQuietly(const QString& path) {
    try {
        return AudioDecoder::info(path);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

QString extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString extension = path.sliced(dot + 1);
    if (extension.size() > kMaximumExtensionLength) return QString();
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\'))) return QString();
    return extension.toLower();
}

bool pathIsUnambiguouslyVideo(const QString& path) {
    static const QStringList videoExtensions{QStringLiteral("mov"), QStringLiteral("m4v"),
                                             QStringLiteral("avi"), QStringLiteral("mkv"),
                                             QStringLiteral("webm")};
    return videoExtensions.contains(extensionOf(path));
}

QString keptCopySuffix(const QString& path) {
    const QString extension = extensionOf(path);
    return extension.isEmpty() ? QStringLiteral(".m4a") : QLatin1Char('.') + extension;
}

QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path) {
    QCoro::Task<std::optional<AudioFileInfo>> reading = runOnWorker([path] { return infoQuietly(path); });
    const std::optional<AudioFileInfo> info = co_await std::move(reading);
    if (!info || info->durationMs < 1) co_return std::nullopt;
    co_return info->durationMs;
}

QCoro::Task<bool> hasAudioTrack(QString path) {
    QCoro::Task<std::optional<AudioFileInfo>> reading = runOnWorker([path] { return infoQuietly(path); });
    const std::optional<AudioFileInfo> info = co_await std::move(reading);
    co_return info && info->channels > 0;
}

QCoro::Task<> decodeToWav(QString inputPath, QString wavPath) {
    QCoro::Task<> decoding =
        runOnWorker([inputPath, wavPath] { AudioDecoder::convertToWav(inputPath, wavPath); });
    co_await std::move(decoding);
}

}  // namespace vellis
