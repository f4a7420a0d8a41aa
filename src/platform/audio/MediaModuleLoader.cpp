#include "platform/audio/MediaModuleLoader.h"

#include "base/framework/EventLog.h"
#include "platform/audio/FfmpegLog.h"
#include "platform/audio/MediaModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <atomic>

namespace vellis {
namespace {

const media::HostHooks kHooks{
    [] { return ffmpeg::lcFfmpeg().isDebugEnabled(); },
    [](int level, const QString& line) { ffmpeg::routeLogLine(EventLog::shared(), level, line); },
};

QString runningProgramFolder() {
    // The kernel's link names the program's own file, wherever it was started from.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

std::atomic<MediaModuleLoader*> currentLoader{nullptr};

}  // namespace

QStringList mediaModuleCandidates(const QString& programFolder) {
    if (programFolder.isEmpty()) return {};
    const QDir folder(programFolder);
    const QString name = QString::fromLatin1(media::kModuleFileName);
    return {QDir::cleanPath(folder.filePath(name)),
            QDir::cleanPath(folder.filePath(QStringLiteral(VELLIS_MEDIA_MODULE_FROM_BIN "/") + name))};
}

MediaModuleLoader::MediaModuleLoader(QStringList candidates) : _candidates(std::move(candidates)) {}

media::Module& MediaModuleLoader::module() {
    const std::lock_guard lock(_mutex);
    if (_module) return *_module;
    const auto found = std::find_if(_candidates.cbegin(), _candidates.cend(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found == _candidates.cend())
        throw MediaModuleError(
            QStringLiteral("The audio component %1 is missing; it was looked for at %2.")
                .arg(QString::fromLatin1(media::kModuleFileName), _candidates.join(QStringLiteral(" and "))));
    const QString path = *found;
    QLibrary library(path);
    // Every symbol is bound now: a library that does not fit fails here, not in the middle of a
    // decoding.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        throw MediaModuleError(
            QStringLiteral("The audio component could not be loaded: %1").arg(library.errorString()));
    const auto entry = reinterpret_cast<media::EntryPoint>(library.resolve(media::kEntryPoint));
    media::Module* module = entry ? entry(media::kInterfaceVersion, &kHooks) : nullptr;
    if (!module)
        throw MediaModuleError(
            QStringLiteral("The audio component %1 belongs to another version of Vellis.").arg(path));
    // The library stays loaded for the rest of the run: QLibrary unloads only when asked to.
    _module = module;
    _loadedPath = path;
    return *_module;
}

QString MediaModuleLoader::loadedPath() const {
    const std::lock_guard lock(_mutex);
    return _loadedPath;
}

MediaModuleLoader& MediaModuleLoader::current() {
    if (MediaModuleLoader* loader = currentLoader.load()) return *loader;
    static MediaModuleLoader running(mediaModuleCandidates(runningProgramFolder()));
    return running;
}

ScopedMediaModuleLoader::ScopedMediaModuleLoader(MediaModuleLoader& loader)
    : _previous(currentLoader.exchange(&loader)) {}

ScopedMediaModuleLoader::~ScopedMediaModuleLoader() {
    currentLoader.store(_previous);
}

}  // namespace vellis
