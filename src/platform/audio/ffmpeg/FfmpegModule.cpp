#include "platform/audio/ffmpeg/FfmpegSupport.h"

namespace vellis::ffmpeg {
namespace {

class FfmpegModule final : public media::Module {
public:
    std::unique_ptr<media::OpenedMedia> open(const QString& path, const QString& name,
                                             const MediaProbeLimits& limits) override {
        return openMedia(path, name, limits);
    }
    void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate,
                            int channels) override {
        ffmpeg::encodePcmFileToAac(pcmPath, outPath, sampleRate, channels);
    }
    std::unique_ptr<media::Resampler> resampler(const PcmInputFormat& from) override {
        return makeResampler(from);
    }
};

}  // namespace
}  // namespace vellis::ffmpeg

// The only symbol the module exports (the rest is hidden), looked up by name on loading.
extern "C" Q_DECL_EXPORT vellis::media::Module* vellisMediaModule(int interfaceVersion,
                                                                  const vellis::media::HostHooks* hooks) {
    if (interfaceVersion != vellis::media::kInterfaceVersion || !hooks) return nullptr;
    vellis::ffmpeg::routeLibraryLogs(*hooks);
    static vellis::ffmpeg::FfmpegModule module;
    return &module;
}
