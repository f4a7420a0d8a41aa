#pragma once

#include "base/framework/VellisError.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace vellis {

namespace media {
class Resampler;
}

VELLIS_DECLARE_ERROR(PcmResamplerError, VellisError);

enum class PcmSampleFormat { u8, s16, s32, f32 };

// Interleaved PCM as an input device delivers it.
struct PcmInputFormat {
    int sampleRate = 0;
    int channels = 0;
    PcmSampleFormat sampleFormat = PcmSampleFormat::s16;
};

// Converts a device's own PCM to the program's format (16-bit little-endian mono at 16 kHz), for
// devices that refuse to record in it. Keeps state between chunks, so feed it one stream in order.
// The conversion is FFmpeg's, in the media module, loaded by the first resampler.
class PcmResampler {
public:
    // Throws PcmResamplerError when the format cannot be converted or the media module is missing
    // or unusable.
    explicit PcmResampler(PcmInputFormat from);
    ~PcmResampler();
    PcmResampler(const PcmResampler&) = delete;
    PcmResampler& operator=(const PcmResampler&) = delete;

    // The converted samples of `chunk` (a trailing partial sample frame is kept for the next one).
    QByteArray convert(QByteArrayView chunk);
    // What the converter still holds back, at the end of the stream.
    QByteArray flush();

private:
    std::unique_ptr<media::Resampler> _resampler;
};

}  // namespace vellis
