#include "platform/audio/AudioDecoder.h"

#include "platform/audio/AudioFormat.h"
#include "platform/audio/FfmpegSupport.h"
#include "platform/audio/WavHeader.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace vellis {
namespace {

constexpr auto check = ffmpeg::check<AudioDecodeError>;

struct InputClose {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct SwrFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using Input = std::unique_ptr<AVFormatContext, InputClose>;

// Opens a local file only: the "file:" prefix keeps a name such as "concat:a|b" or "http:..."
// from being read as a protocol, and the white list holds for every file a container refers to.
Input openInput(const QString& path) {
    if (path.isEmpty()) throw AudioDecodeError("No file given");
    const QFileInfo file(path);
    if (!file.isFile()) throw AudioDecodeError(QStringLiteral("No such file: %1").arg(path));
    const QByteArray url = "file:" + file.absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int code = avformat_open_input(&opened, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (code < 0)
        throw AudioDecodeError(QStringLiteral("Cannot open %1: %2").arg(path, ffmpeg::errorText(code)));
    Input input(opened);
    check(avformat_find_stream_info(input.get(), nullptr), "reading the streams");
    return input;
}

int bestAudioStream(AVFormatContext* input) {
    return av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

// Streams the decoded samples, converted to the program's format, into the WAV file's data.
class WavDecoding {
public:
    WavDecoding(const QString& inputPath, const QString& wavPath)
        : _input(openInput(inputPath)), _wav(wavPath) {
        _stream = bestAudioStream(_input.get());
        if (_stream < 0) throw AudioDecodeError(QStringLiteral("No audio track in %1").arg(inputPath));
        const AVCodecParameters* parameters = _input->streams[_stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            throw AudioDecodeError(QStringLiteral("No decoder for %1")
                                       .arg(QString::fromUtf8(avcodec_get_name(parameters->codec_id))));
        _decoder.reset(avcodec_alloc_context3(codec));
        if (!_decoder) throw AudioDecodeError("Out of memory");
        check(avcodec_parameters_to_context(_decoder.get(), parameters), "reading the audio parameters");
        check(avcodec_open2(_decoder.get(), codec, nullptr), "opening the decoder");
        _packet.reset(av_packet_alloc());
        _frame.reset(av_frame_alloc());
        if (!_packet || !_frame) throw AudioDecodeError("Out of memory");
        if (!_wav.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AudioDecodeError(QStringLiteral("Cannot write %1: %2").arg(wavPath, _wav.errorString()));
        // The sizes are written once the samples are counted.
        write(wavHeader(0));
    }

    void run() {
        while (true) {
            const int code = av_read_frame(_input.get(), _packet.get());
            if (code == AVERROR_EOF) break;
            check(code, "reading the file");
            if (_packet->stream_index == _stream) {
                const int sent = avcodec_send_packet(_decoder.get(), _packet.get());
                // A damaged packet is skipped, as players do; the rest of the audio still counts.
                if (sent < 0 && sent != AVERROR_INVALIDDATA) check(sent, "decoding");
            }
            av_packet_unref(_packet.get());
            receiveFrames();
        }
        check(avcodec_send_packet(_decoder.get(), nullptr), "decoding");
        receiveFrames();
        if (_swr) convert(nullptr, 0);
        if (!_wav.seek(0)) fail();
        write(wavHeader(quint32(_dataBytes)));
        if (!_wav.flush()) fail();
        _wav.close();
        if (_wav.error() != QFileDevice::NoError) fail();
    }

private:
    void receiveFrames() {
        while (true) {
            const int code = avcodec_receive_frame(_decoder.get(), _frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
            if (code == AVERROR_INVALIDDATA) continue;
            check(code, "decoding");
            ensureConverter(*_frame);
            convert(const_cast<const quint8**>(_frame->extended_data), _frame->nb_samples);
            av_frame_unref(_frame.get());
        }
    }

    void ensureConverter(const AVFrame& frame) {
        if (_swr) return;
        AVChannelLayout inputLayout;
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels == 0) {
            av_channel_layout_default(&inputLayout, std::max(1, frame.ch_layout.nb_channels));
        } else {
            check(av_channel_layout_copy(&inputLayout, &frame.ch_layout), "reading the channel layout");
        }
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* swr = nullptr;
        const int code = swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, audio::kSampleRate, &inputLayout,
                                             AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        _swr.reset(swr);
        check(code, "setting up the conversion");
        check(swr_init(_swr.get()), "setting up the conversion");
    }

    void convert(const quint8** input, int samples) {
        const int room = swr_get_out_samples(_swr.get(), samples);
        if (room <= 0) return;
        _buffer.resize(qsizetype(room) * audio::kBytesPerSample);
        quint8* output = reinterpret_cast<quint8*>(_buffer.data());
        const int converted = swr_convert(_swr.get(), &output, room, input, samples);
        check(converted, "converting the audio");
        const qint64 bytes = qint64(converted) * audio::kBytesPerSample;
        if (_dataBytes + bytes > kMaximumWavDataBytes)
            throw AudioDecodeError("The audio is too long for a WAV file");
        write(QByteArrayView(_buffer.constData(), bytes));
        _dataBytes += bytes;
    }

    void write(QByteArrayView bytes) {
        if (_wav.write(bytes.data(), bytes.size()) != bytes.size()) fail();
    }

    [[noreturn]] void fail() {
        throw AudioDecodeError(
            QStringLiteral("Cannot write %1: %2").arg(_wav.fileName(), _wav.errorString()));
    }

    Input _input;
    QFile _wav;
    int _stream = -1;
    ffmpeg::CodecContextPtr _decoder;
    ffmpeg::PacketPtr _packet;
    ffmpeg::FramePtr _frame;
    std::unique_ptr<SwrContext, SwrFree> _swr;
    QByteArray _buffer;
    qint64 _dataBytes = 0;
};

}  // namespace

AudioFileInfo AudioDecoder::info(const QString& path) {
    const Input input = openInput(path);
    AudioFileInfo info;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        info.durationMs = av_rescale(input->duration, 1000, AV_TIME_BASE);
    info.bitRate = input->bit_rate > 0 ? input->bit_rate : 0;
    info.format = QString::fromUtf8(input->iformat->name);
    const int stream = bestAudioStream(input.get());
    if (stream >= 0) {
        const AVCodecParameters* parameters = input->streams[stream]->codecpar;
        info.sampleRate = parameters->sample_rate;
        info.channels = parameters->ch_layout.nb_channels;
    }
    return info;
}

void AudioDecoder::convertToWav(const QString& inputPath, const QString& wavPath) {
    try {
        WavDecoding decoding(inputPath, wavPath);
        decoding.run();
    } catch (...) {
        QFile::remove(wavPath);
        throw;
    }
}

}  // namespace vellis
