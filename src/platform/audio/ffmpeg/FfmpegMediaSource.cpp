#include "platform/audio/AudioFormat.h"
#include "platform/audio/MediaTexts.h"
#include "platform/audio/WavHeader.h"
#include "platform/audio/ffmpeg/FfmpegSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cerrno>

namespace vellis::ffmpeg {
namespace {

// The stream search's own bounds: the packet bytes it may buffer (FFmpeg's default) and how far
// into the streams it looks. Neither holds while a demuxer reads without handing out packets,
// hence the probe's limits on top.
constexpr int64_t kProbePacketBytes = 5'000'000;
constexpr int64_t kAnalyzeDurationUs = 10'000'000;

struct InputClose {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct SwrFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Watches the reading while the file is probed; FFmpeg asks it before each read.
struct ProbeGuard {
    enum class Exceeded { nothing, bytes, time };

    const AVFormatContext* context = nullptr;
    MediaProbeLimits limits;
    QElapsedTimer clock;
    bool isProbing = true;
    Exceeded exceeded = Exceeded::nothing;
};

int interruptProbe(void* opaque) {
    auto* guard = static_cast<ProbeGuard*>(opaque);
    if (!guard->isProbing) return 0;
    if (guard->exceeded == ProbeGuard::Exceeded::nothing) {
        const AVIOContext* io = guard->context ? guard->context->pb : nullptr;
        if (io && io->bytes_read >= guard->limits.maxBytes)
            guard->exceeded = ProbeGuard::Exceeded::bytes;
        else if (guard->clock.elapsed() >= guard->limits.maxMs)
            guard->exceeded = ProbeGuard::Exceeded::time;
    }
    return guard->exceeded != ProbeGuard::Exceeded::nothing;
}

// The reason to give for a failure to open or probe a file.
QString openFailureText(const QString& name, int code) {
    switch (code) {
        case AVERROR(ENOENT):
            return mediatexts::notFound(name);
        case AVERROR(EISDIR):
            return mediatexts::folderNotFile(name);
        case AVERROR(EACCES):
        case AVERROR(EPERM):
        case AVERROR(EIO):
        case AVERROR(ENOMEM):
        case AVERROR(EMFILE):
        case AVERROR(ENFILE):
            return mediatexts::cannotOpen(name, errorText(code));
        default:
            // Demuxers answer a file they cannot make sense of with many codes, "Invalid
            // argument" among them; to a person it is all the same.
            return mediatexts::notMedia(name);
    }
}

// The containers that hold one header and then their samples, untimed.
bool isHeaderAndSamples(const AVInputFormat& format) {
    static const QStringList names{QStringLiteral("wav"), QStringLiteral("w64"), QStringLiteral("aiff"),
                                   QStringLiteral("au"), QStringLiteral("caf")};
    return names.contains(QString::fromLatin1(format.name));
}

bool isPicture(const AVStream& stream) {
    // A cover image travels as a video stream of one frame.
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Streams the decoded samples, converted to the program's format, into the WAV file's data.
class WavDecoding {
public:
    WavDecoding(AVFormatContext* input, int stream, const QString& name, const QString& wavPath)
        : _input(input), _stream(stream), _name(name), _wav(wavPath) {
        if (_stream < 0) throw Failure(mediatexts::noAudioTrack(name));
        const AVCodecParameters* parameters = _input->streams[_stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            throw Failure(QStringLiteral("No decoder for %1")
                              .arg(QString::fromUtf8(avcodec_get_name(parameters->codec_id))));
        _decoder.reset(avcodec_alloc_context3(codec));
        if (!_decoder) throw Failure("Out of memory");
        check(avcodec_parameters_to_context(_decoder.get(), parameters), "reading the audio parameters");
        check(avcodec_open2(_decoder.get(), codec, nullptr), "opening the decoder");
        _packet.reset(av_packet_alloc());
        _frame.reset(av_frame_alloc());
        if (!_packet || !_frame) throw Failure("Out of memory");
        if (!_wav.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Failure(QStringLiteral("Cannot write %1: %2").arg(wavPath, _wav.errorString()));
        // The sizes are written once the samples are counted.
        write(wavHeader(0));
    }

    void run() {
        while (true) {
            const int code = av_read_frame(_input, _packet.get());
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
        // A header that promises audio the file does not hold is no audio file.
        if (_dataBytes == 0) throw Failure(mediatexts::noAudio(_name));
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
        if (_dataBytes + bytes > kMaximumWavDataBytes) throw Failure("The audio is too long for a WAV file");
        write(QByteArrayView(_buffer.constData(), bytes));
        _dataBytes += bytes;
    }

    void write(QByteArrayView bytes) {
        if (_wav.write(bytes.data(), bytes.size()) != bytes.size()) fail();
    }

    [[noreturn]] void fail() {
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(_wav.fileName(), _wav.errorString()));
    }

    AVFormatContext* _input;
    int _stream;
    QString _name;
    QFile _wav;
    CodecContextPtr _decoder;
    PacketPtr _packet;
    FramePtr _frame;
    std::unique_ptr<SwrContext, SwrFree> _swr;
    QByteArray _buffer;
    qint64 _dataBytes = 0;
};

// A probed file; decoding goes on from what the probe read.
class FfmpegMedia final : public media::OpenedMedia {
public:
    FfmpegMedia(const QString& path, const QString& name, const MediaProbeLimits& limits);

    AudioFileInfo info() const override { return _info; }
    void convertToWav(const QString& wavPath) override;

private:
    QString _name;
    // Declared before the context, which asks it before each read until it is closed.
    ProbeGuard _guard;
    std::unique_ptr<AVFormatContext, InputClose> _context;
    int _audioStream = -1;
    AudioFileInfo _info;
};

FfmpegMedia::FfmpegMedia(const QString& path, const QString& name, const MediaProbeLimits& limits)
    : _name(name) {
    _guard.limits = limits;
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) throw Failure("Out of memory");
    opened->interrupt_callback = AVIOInterruptCB{&interruptProbe, &_guard};
    _guard.context = opened;
    _guard.clock.start();

    // The "file:" prefix keeps a name such as "concat:a|b" or "http:..." from being read as a
    // protocol, and the white list holds for every file a container refers to.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set_int(&options, "probesize", kProbePacketBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kAnalyzeDurationUs, 0);
    const int code = avformat_open_input(&opened, url.constData(), nullptr, &options);
    av_dict_free(&options);
    const auto refuseOverBounds = [&] {
        if (_guard.exceeded == ProbeGuard::Exceeded::bytes) throw Failure(mediatexts::notMedia(_name));
        if (_guard.exceeded == ProbeGuard::Exceeded::time) throw Failure(mediatexts::probeTookTooLong(_name));
    };
    if (code < 0) {
        // FFmpeg has freed the context.
        _guard.context = nullptr;
        refuseOverBounds();
        throw Failure(openFailureText(_name, code));
    }
    _context.reset(opened);
    // Where the demuxer left off reading the header: the samples of an uncompressed file start here.
    const int64_t dataStart = avio_tell(opened->pb);
    const int found = avformat_find_stream_info(opened, nullptr);
    // An interrupted search may still answer success, with whatever it had found by then.
    refuseOverBounds();
    if (found < 0) throw Failure(openFailureText(_name, found));
    _guard.isProbing = false;

    _info.format = QString::fromUtf8(opened->iformat->name);
    _info.bitRate = opened->bit_rate > 0 ? opened->bit_rate : 0;
    if (opened->duration != AV_NOPTS_VALUE && opened->duration > 0)
        _info.durationMs = av_rescale(opened->duration, 1000, AV_TIME_BASE);
    bool hasPicture = false;
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        hasPicture = hasPicture || isPicture(*opened->streams[i]);
    const int stream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters* audio = stream >= 0 ? opened->streams[stream]->codecpar : nullptr;
    // A demuxer chosen by the file name alone may claim an audio track it never found a frame of.
    const bool hasSound = audio && audio->ch_layout.nb_channels > 0 && audio->sample_rate > 0;
    if (!hasSound && !hasPicture) throw Failure(mediatexts::notMedia(_name));
    if (!hasSound) return;
    _audioStream = stream;
    _info.sampleRate = audio->sample_rate;
    _info.channels = audio->ch_layout.nb_channels;

    // A header written before its samples were (or cut off after) may promise more than the file
    // holds: the samples present bound the duration of a file of uncompressed samples after a
    // header, where nothing else times them.
    const int bitsPerSample = av_get_exact_bits_per_sample(audio->codec_id);
    if (bitsPerSample > 0 && isHeaderAndSamples(*opened->iformat) && opened->nb_streams == 1 &&
        dataStart >= 0) {
        const qint64 presentBytes = std::max<qint64>(0, QFileInfo(path).size() - dataStart);
        const qint64 bitsPerSecond = qint64(bitsPerSample) * _info.channels * _info.sampleRate;
        if (presentBytes * 8 < qint64(bitsPerSample) * _info.channels)
            throw Failure(mediatexts::noAudio(_name));
        const qint64 presentMs = presentBytes * 8 * 1000 / bitsPerSecond;
        _info.durationMs = _info.durationMs > 0 ? std::min(_info.durationMs, presentMs) : presentMs;
    }
}

void FfmpegMedia::convertToWav(const QString& wavPath) {
    WavDecoding decoding(_context.get(), _audioStream, _name, wavPath);
    decoding.run();
}

}  // namespace

std::unique_ptr<media::OpenedMedia> openMedia(const QString& path, const QString& name,
                                              const MediaProbeLimits& limits) {
    return std::make_unique<FfmpegMedia>(path, name, limits);
}

}  // namespace vellis::ffmpeg
