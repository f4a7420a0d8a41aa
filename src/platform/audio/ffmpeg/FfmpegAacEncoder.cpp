#include "platform/audio/ffmpeg/FfmpegSupport.h"

#include <QFile>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <filesystem>
#include <memory>

namespace vellis::ffmpeg {
namespace {

// Enough for clear speech at the program's 16 kHz mono; scaled for more channels.
constexpr int64_t kBitRatePerChannel = 48'000;

// Closes the file (when opened) and frees the muxer.
struct OutputFree {
    void operator()(AVFormatContext* output) const {
        if (output->pb) avio_closep(&output->pb);
        avformat_free_context(output);
    }
};

// The working file: removed unless it was moved into place.
class WorkingFile {
public:
    explicit WorkingFile(QString path) : _path(std::move(path)) {}
    ~WorkingFile() {
        if (!_kept) QFile::remove(_path);
    }
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    const QString& path() const { return _path; }
    void moveTo(const QString& target) {
        std::error_code error;
        // rename replaces an existing target in one step.
        std::filesystem::rename(_path.toStdString(), target.toStdString(), error);
        if (error)
            throw Failure(QStringLiteral("could not move the encoded file into place: %1")
                              .arg(QString::fromStdString(error.message())));
        _kept = true;
    }

private:
    QString _path;
    bool _kept = false;
};

class Encoder {
public:
    Encoder(const QString& path, int sampleRate, int channels) : _channels(channels) {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec) throw Failure("this FFmpeg has no AAC encoder");

        AVFormatContext* output = nullptr;
        check(avformat_alloc_output_context2(&output, nullptr, "ipod", path.toUtf8().constData()),
              "creating the .m4a muxer");
        _output.reset(output);

        _codec.reset(avcodec_alloc_context3(codec));
        if (!_codec) throw Failure("out of memory");
        _codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        _codec->sample_rate = sampleRate;
        av_channel_layout_default(&_codec->ch_layout, channels);
        _codec->bit_rate = kBitRatePerChannel * channels;
        _codec->time_base = AVRational{1, sampleRate};
        if (_output->oformat->flags & AVFMT_GLOBALHEADER) _codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(_codec.get(), codec, nullptr), "opening the AAC encoder");

        _stream = avformat_new_stream(_output.get(), nullptr);
        if (!_stream) throw Failure("out of memory");
        check(avcodec_parameters_from_context(_stream->codecpar, _codec.get()),
              "describing the audio stream");
        _stream->time_base = _codec->time_base;

        check(avio_open(&_output->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE), "opening the output file");
        check(avformat_write_header(_output.get(), nullptr), "writing the file header");

        _frame.reset(av_frame_alloc());
        _packet.reset(av_packet_alloc());
        if (!_frame || !_packet) throw Failure("out of memory");
        _frame->nb_samples = frameSamples();
        _frame->format = _codec->sample_fmt;
        _frame->sample_rate = _codec->sample_rate;
        check(av_channel_layout_copy(&_frame->ch_layout, &_codec->ch_layout), "describing a block");
        check(av_frame_get_buffer(_frame.get(), 0), "allocating a block");
    }

    // Samples per block the encoder takes; the last block may be shorter.
    int frameSamples() const { return _codec->frame_size > 0 ? _codec->frame_size : 1024; }

    // `samples` interleaved 16-bit little-endian samples per channel, at most frameSamples().
    void encode(const char* interleaved, int samples) {
        check(av_frame_make_writable(_frame.get()), "preparing a block");
        _frame->nb_samples = samples;
        for (int channel = 0; channel < _channels; ++channel) {
            auto* plane = reinterpret_cast<float*>(_frame->extended_data[channel]);
            for (int i = 0; i < samples; ++i) {
                const qint16 sample = qFromLittleEndian<qint16>(interleaved + 2 * (i * _channels + channel));
                plane[i] = float(sample) / 32768.0f;
            }
        }
        _frame->pts = _nextPts;
        _nextPts += samples;
        check(avcodec_send_frame(_codec.get(), _frame.get()), "encoding");
        writePackets();
    }

    void finish() {
        check(avcodec_send_frame(_codec.get(), nullptr), "flushing the encoder");
        writePackets();
        check(av_write_trailer(_output.get()), "writing the file index");
        check(avio_closep(&_output->pb), "closing the output file");
    }

private:
    void writePackets() {
        while (true) {
            const int received = avcodec_receive_packet(_codec.get(), _packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "encoding");
            av_packet_rescale_ts(_packet.get(), _codec->time_base, _stream->time_base);
            _packet->stream_index = _stream->index;
            check(av_interleaved_write_frame(_output.get(), _packet.get()), "writing audio");
        }
    }

    int _channels;
    std::unique_ptr<AVFormatContext, OutputFree> _output;
    CodecContextPtr _codec;
    FramePtr _frame;
    PacketPtr _packet;
    AVStream* _stream = nullptr;
    int64_t _nextPts = 0;
};

}  // namespace

void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate, int channels) {
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
        throw Failure(
            QStringLiteral("unsupported audio format: %1 Hz, %2 channels").arg(sampleRate).arg(channels));
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("could not read %1: %2").arg(pcmPath, pcm.errorString()));

    // Named for its container: the muxer checks the extension.
    WorkingFile working(outPath + QStringLiteral(".encoding.m4a"));
    {
        Encoder encoder(working.path(), sampleRate, channels);
        const qint64 blockBytes = qint64(encoder.frameSamples()) * channels * 2;
        QByteArray block;
        while (true) {
            block = pcm.read(blockBytes);
            const int samples = int(block.size() / (qint64(channels) * 2));
            if (samples > 0) encoder.encode(block.constData(), samples);
            if (block.size() < blockBytes) break;
        }
        if (pcm.error() != QFileDevice::NoError)
            throw Failure(QStringLiteral("could not read %1: %2").arg(pcmPath, pcm.errorString()));
        encoder.finish();
    }
    working.moveTo(outPath);
}

}  // namespace vellis::ffmpeg
