#include "platform/audio/ffmpeg/FfmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace vellis::ffmpeg {
namespace {

// The program's own format: 16-bit mono at 16 kHz.
constexpr int kOutputRate = 16'000;
constexpr int kOutputSampleBytes = 2;

AVSampleFormat avFormat(PcmSampleFormat format) {
    switch (format) {
        case PcmSampleFormat::u8:
            return AV_SAMPLE_FMT_U8;
        case PcmSampleFormat::s16:
            return AV_SAMPLE_FMT_S16;
        case PcmSampleFormat::s32:
            return AV_SAMPLE_FMT_S32;
        case PcmSampleFormat::f32:
            return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_NONE;
}

struct SwrFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

class SwrResampler final : public media::Resampler {
public:
    explicit SwrResampler(const PcmInputFormat& from) {
        const AVSampleFormat format = avFormat(from.sampleFormat);
        if (from.sampleRate <= 0 || from.channels <= 0 || format == AV_SAMPLE_FMT_NONE)
            throw Failure(QStringLiteral("unsupported input format: %1 Hz, %2 channels")
                              .arg(from.sampleRate)
                              .arg(from.channels));
        _frameBytes = av_get_bytes_per_sample(format) * from.channels;
        AVChannelLayout in{};
        AVChannelLayout out{};
        av_channel_layout_default(&in, from.channels);
        av_channel_layout_default(&out, 1);
        SwrContext* swr = nullptr;
        const int allocated = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, kOutputRate, &in, format,
                                                  from.sampleRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        _swr.reset(swr);
        if (allocated < 0 || !_swr || swr_init(_swr.get()) < 0)
            throw Failure(QStringLiteral("cannot convert %1 Hz, %2 channels to 16 kHz mono")
                              .arg(from.sampleRate)
                              .arg(from.channels));
    }

    QByteArray convert(QByteArrayView chunk) override {
        _partial.append(chunk.data(), chunk.size());
        const int samples = int(_partial.size() / _frameBytes);
        if (samples == 0) return {};
        QByteArray converted = run(reinterpret_cast<const quint8*>(_partial.constData()), samples);
        _partial.remove(0, qsizetype(samples) * _frameBytes);
        return converted;
    }

    QByteArray flush() override {
        _partial.clear();
        return run(nullptr, 0);
    }

private:
    QByteArray run(const quint8* input, int inputSamples) {
        const int capacity = swr_get_out_samples(_swr.get(), inputSamples);
        if (capacity <= 0) return {};
        QByteArray out(qsizetype(capacity) * kOutputSampleBytes, Qt::Uninitialized);
        auto* target = reinterpret_cast<quint8*>(out.data());
        const quint8* source = input;
        const int written =
            swr_convert(_swr.get(), &target, capacity, input ? &source : nullptr, inputSamples);
        if (written < 0) throw Failure("sample conversion failed");
        out.truncate(qsizetype(written) * kOutputSampleBytes);
        return out;
    }

    int _frameBytes = 0;
    QByteArray _partial;
    std::unique_ptr<SwrContext, SwrFree> _swr;
};

}  // namespace

std::unique_ptr<media::Resampler> makeResampler(const PcmInputFormat& from) {
    return std::make_unique<SwrResampler>(from);
}

}  // namespace vellis::ffmpeg
