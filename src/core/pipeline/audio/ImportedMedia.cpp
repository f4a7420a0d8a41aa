#include "core/pipeline/audio/ImportedMedia.h"

#include "base/framework/RunOnWorker.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/MediaTexts.h"

#include <QStringList>

namespace vellis {

namespace {

// A dot and at most five characters.
constexpr qsizetype kMaximumExtensionLength = 5;

std::shared_ptr<MediaSource> openOrNothing(const QString& path) {
    try {
        return std::make_shared<MediaSource>(path);
    } catch (const AudioDecodeError&) {
        // The callers' rule: a file that cannot be read has no duration and no sound.
        return nullptr;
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

QCoro::Task<std::shared_ptr<MediaSource>> openAudio(QString path) {
    QCoro::Task<std::shared_ptr<MediaSource>> opening = runOnWorker([path] {
        auto media = std::make_shared<MediaSource>(path);
        if (!media->hasAudioTrack()) throw AudioDecodeError(mediatexts::noAudioTrack(media->name()));
        return media;
    });
    co_return co_await std::move(opening);
}

QCoro::Task<std::shared_ptr<MediaSource>> openMediaQuietly(QString path) {
    QCoro::Task<std::shared_ptr<MediaSource>> opening = runOnWorker([path] { return openOrNothing(path); });
    co_return co_await std::move(opening);
}

QCoro::Task<std::optional<qint64>> probeAudioDurationMs(QString path) {
    const std::shared_ptr<MediaSource> media = co_await openMediaQuietly(path);
    if (!media || media->info().durationMs < 1) co_return std::nullopt;
    co_return media->info().durationMs;
}

bool hasAudioTrack(const std::shared_ptr<MediaSource>& media) {
    return media && media->hasAudioTrack();
}

QCoro::Task<> decodeToWav(std::shared_ptr<MediaSource> media, QString wavPath) {
    QCoro::Task<> decoding = runOnWorker([media, wavPath] { media->convertToWav(wavPath); });
    co_await std::move(decoding);
}

}  // namespace vellis
