#include "platform/audio/AudioDecoder.h"

#include "platform/audio/MediaModule.h"
#include "platform/audio/MediaModuleLoader.h"
#include "platform/audio/MediaTexts.h"

#include <QFile>
#include <QFileInfo>

namespace vellis {

MediaSource::MediaSource(const QString& path, const MediaProbeLimits& limits) {
    if (path.isEmpty()) throw AudioDecodeError("No file given");
    const QFileInfo file(path);
    _name = file.fileName().isEmpty() ? path : file.fileName();
    // Checked before FFmpeg opens anything: opening a pipe would wait for a writer forever.
    if (!file.exists()) throw AudioDecodeError(mediatexts::notFound(_name));
    if (file.isDir()) throw AudioDecodeError(mediatexts::folderNotFile(_name));
    if (!file.isFile()) throw AudioDecodeError(mediatexts::notRegularFile(_name));
    if (file.size() == 0) throw AudioDecodeError(mediatexts::emptyFile(_name));
    _media = media::failingAs<AudioDecodeError>(
        [&] { return MediaModuleLoader::current().module().open(file.absoluteFilePath(), _name, limits); });
    _info = _media->info();
}

MediaSource::~MediaSource() = default;

void MediaSource::convertToWav(const QString& wavPath) {
    if (_decoded) throw AudioDecodeError(QStringLiteral("“%1” was already decoded").arg(_name));
    _decoded = true;
    // Half a WAV file is never left behind, whatever stopped the decoding.
    struct RemoveUnlessWritten {
        const QString& path;
        bool isWritten = false;
        ~RemoveUnlessWritten() {
            if (!isWritten) QFile::remove(path);
        }
    } output{wavPath};
    media::failingAs<AudioDecodeError>([&] { _media->convertToWav(wavPath); });
    output.isWritten = true;
}

}  // namespace vellis
