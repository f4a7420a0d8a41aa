#pragma once

#include "base/framework/VellisError.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace vellis {

namespace media {
class Module;
}

VELLIS_DECLARE_ERROR(MediaModuleError, VellisError);

// Where the media module is looked for, in order, for a program in `programFolder`: beside the
// program (a build tree), then where an install puts it relative to its bin/ (usually
// ../lib/vellis).
QStringList mediaModuleCandidates(const QString& programFolder);

// Finds and loads the media module, once, on first use. The first candidate that exists is the
// module; it is never unloaded.
class MediaModuleLoader {
public:
    explicit MediaModuleLoader(QStringList candidates);
    MediaModuleLoader(const MediaModuleLoader&) = delete;
    MediaModuleLoader& operator=(const MediaModuleLoader&) = delete;

    // The module, loaded on the first call (from any thread). While it is missing or unusable,
    // every call throws a MediaModuleError that says so for a person.
    media::Module& module();
    // The file the module was loaded from; empty until then.
    QString loadedPath() const;

    // The loader the decoder, the encoder and the resampler go through: it looks where the running
    // program's file is.
    static MediaModuleLoader& current();

private:
    mutable std::mutex _mutex;
    QStringList _candidates;
    media::Module* _module = nullptr;
    QString _loadedPath;
};

// Makes `loader` the current one while it lives (tests).
class ScopedMediaModuleLoader {
public:
    explicit ScopedMediaModuleLoader(MediaModuleLoader& loader);
    ~ScopedMediaModuleLoader();
    ScopedMediaModuleLoader(const ScopedMediaModuleLoader&) = delete;
    ScopedMediaModuleLoader& operator=(const ScopedMediaModuleLoader&) = delete;

private:
    MediaModuleLoader* _previous;
};

namespace media {

// Runs `call`, turning a failure to load the module or a failure inside it into `Error`, the type
// the caller's own interface promises.
template <typename Error, typename Call>
decltype(auto) failingAs(Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const std::runtime_error& failure) {
        throw Error(QString::fromUtf8(failure.what()));
    }
}

}  // namespace media
}  // namespace vellis
