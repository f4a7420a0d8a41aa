#include "platform/audio/PcmResampler.h"

#include "platform/audio/MediaModule.h"
#include "platform/audio/MediaModuleLoader.h"

namespace vellis {

PcmResampler::PcmResampler(PcmInputFormat from)
    : _resampler(media::failingAs<PcmResamplerError>(
          [&] { return MediaModuleLoader::current().module().resampler(from); })) {}

PcmResampler::~PcmResampler() = default;

QByteArray PcmResampler::convert(QByteArrayView chunk) {
    return media::failingAs<PcmResamplerError>([&] { return _resampler->convert(chunk); });
}

QByteArray PcmResampler::flush() {
    return media::failingAs<PcmResamplerError>([&] { return _resampler->flush(); });
}

}  // namespace vellis
