#pragma once

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/PcmResampler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// What the program and its media module share. The module is a library of its own that carries
// FFmpeg, loaded on first use (MediaModuleLoader), so the program starts without FFmpeg and the
// dozens of libraries it brings along. Both are built from the same sources; the interface version
// turns a module left behind by another build into a clear error instead of a crash.
//
// A failure inside the module reaches the program as std::runtime_error: the module's own types
// stay inside it, while the C++ library's types are one and the same on both sides. Its text is
// meant for people.
namespace vellis::media {

inline constexpr int kInterfaceVersion = 1;
inline constexpr char kEntryPoint[] = "vellisMediaModule";
inline constexpr char kModuleFileName[] = "libvellis-media.so";

// FFmpeg's level of fatal errors (AV_LOG_FATAL); the program does not include FFmpeg.
inline constexpr int kFatalLevel = 8;

// The program's side of FFmpeg's own messages.
struct HostHooks {
    // Whether messages below the fatal level are wanted at all: formatting them costs time.
    bool (*wantsChatter)();
    // One message, at FFmpeg's level.
    void (*logLine)(int level, const QString& line);
};

// One file, opened and probed; see MediaSource.
class OpenedMedia {
public:
    virtual ~OpenedMedia() = default;
    virtual AudioFileInfo info() const = 0;
    virtual void convertToWav(const QString& wavPath) = 0;
};

// See PcmResampler.
class Resampler {
public:
    virtual ~Resampler() = default;
    virtual QByteArray convert(QByteArrayView chunk) = 0;
    virtual QByteArray flush() = 0;
};

class Module {
public:
    // `path` is absolute and names a non-empty regular file; `name` is what messages call it.
    virtual std::unique_ptr<OpenedMedia> open(const QString& path, const QString& name,
                                              const MediaProbeLimits& limits) = 0;
    // See encodePcmFileToAac.
    virtual void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate,
                                    int channels) = 0;
    virtual std::unique_ptr<Resampler> resampler(const PcmInputFormat& from) = 0;

protected:
    ~Module() = default;
};

// The module's one exported function: its Module, which lives as long as the process, or null
// when the module was built for another interface version.
using EntryPoint = Module* (*)(int interfaceVersion, const HostHooks* hooks);

}  // namespace vellis::media
