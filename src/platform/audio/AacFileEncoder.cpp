#include "platform/audio/AacFileEncoder.h"

#include "platform/audio/MediaModule.h"
#include "platform/audio/MediaModuleLoader.h"

namespace vellis {

void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate, int channels) {
    media::failingAs<AacEncodeError>([&] {
        MediaModuleLoader::current().module().encodePcmFileToAac(pcmPath, outPath, sampleRate, channels);
    });
}

}  // namespace vellis
