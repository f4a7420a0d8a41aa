#include "MediaFixtures.h"

#include "AudioFixtures.h"
#include "platform/audio/AacFileEncoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vellis::testing {
namespace {

[[noreturn]] void fixtureFailed(const char* step, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0) av_strerror(code, text, sizeof text);
    throw std::runtime_error(std::string("media fixture: ") + step + " " + text);
}

void check(int code, const char* step) {
    if (code < 0) fixtureFailed(step, code);
}

struct Track {
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    qint64 next = 0;  // next frame's pts in the codec's time base
};

void drain(AVFormatContext* output, Track& track, AVFrame* frame) {
    check(avcodec_send_frame(track.codec, frame), "send frame");
    AVPacket* packet = av_packet_alloc();
    while (true) {
        const int code = avcodec_receive_packet(track.codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
        check(code, "receive packet");
        av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        check(av_interleaved_write_frame(output, packet), "write packet");
    }
    av_packet_free(&packet);
}

Track addVideo(AVFormatContext* output) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) fixtureFailed("no MPEG-4 encoder");
    Track track;
    track.stream = avformat_new_stream(output, nullptr);
    track.codec = avcodec_alloc_context3(codec);
    track.codec->width = 32;
    track.codec->height = 32;
    track.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    track.codec->time_base = AVRational{1, 10};
    track.codec->framerate = AVRational{10, 1};
    track.codec->gop_size = 10;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(track.codec, codec, nullptr), "open video encoder");
    check(avcodec_parameters_from_context(track.stream->codecpar, track.codec), "video parameters");
    track.stream->time_base = track.codec->time_base;
    track.frame = av_frame_alloc();
    track.frame->format = AV_PIX_FMT_YUV420P;
    track.frame->width = 32;
    track.frame->height = 32;
    check(av_frame_get_buffer(track.frame, 0), "video frame");
    return track;
}

Track addAudio(AVFormatContext* output, const FixtureAudioTrack& audio) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec) fixtureFailed("no PCM encoder");
    Track track;
    track.stream = avformat_new_stream(output, nullptr);
    track.codec = avcodec_alloc_context3(codec);
    track.codec->sample_fmt = AV_SAMPLE_FMT_S16;
    track.codec->sample_rate = audio.sampleRate;
    av_channel_layout_default(&track.codec->ch_layout, audio.channels);
    track.codec->time_base = AVRational{1, audio.sampleRate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(track.codec, codec, nullptr), "open audio encoder");
    check(avcodec_parameters_from_context(track.stream->codecpar, track.codec), "audio parameters");
    track.stream->time_base = track.codec->time_base;
    track.frame = av_frame_alloc();
    track.frame->format = AV_SAMPLE_FMT_S16;
    track.frame->sample_rate = audio.sampleRate;
    av_channel_layout_copy(&track.frame->ch_layout, &track.codec->ch_layout);
    track.frame->nb_samples = 1024;
    check(av_frame_get_buffer(track.frame, 0), "audio frame");
    return track;
}

void fillVideo(Track& track) {
    check(av_frame_make_writable(track.frame), "writable video frame");
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? 32 : 16;
        for (int y = 0; y < rows; ++y)
            memset(track.frame->data[plane] + y * track.frame->linesize[plane],
                   int(16 + track.next * 7) & 0xff, size_t(plane == 0 ? 32 : 16));
    }
    track.frame->pts = track.next++;
}

void fillAudio(Track& track, int channels) {
    check(av_frame_make_writable(track.frame), "writable audio frame");
    auto* samples = reinterpret_cast<qint16*>(track.frame->data[0]);
    for (int i = 0; i < track.frame->nb_samples; ++i) {
        const double t = double(track.next + i) / track.codec->sample_rate;
        const auto value = qint16(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
        for (int c = 0; c < channels; ++c) samples[i * channels + c] = value;
    }
    track.frame->pts = track.next;
    track.next += track.frame->nb_samples;
}

void closeTrack(Track& track) {
    av_frame_free(&track.frame);
    avcodec_free_context(&track.codec);
}

}  // namespace

void writeMediaFile(const QString& path, double seconds, bool withVideo,
                    std::optional<FixtureAudioTrack> audio, std::optional<double> lastBlockAtSeconds) {
    const QByteArray name = path.toUtf8();
    AVFormatContext* output = nullptr;
    check(avformat_alloc_output_context2(&output, nullptr, nullptr, name.constData()), "output");
    std::optional<Track> video;
    std::optional<Track> sound;
    if (withVideo) video = addVideo(output);
    if (audio) sound = addAudio(output, *audio);
    check(avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE), "open file");
    check(avformat_write_header(output, nullptr), "header");
    const qint64 videoFrames = qint64(std::llround(seconds * 10));
    const qint64 audioSamples = audio ? qint64(std::llround(seconds * audio->sampleRate)) : 0;
    while (true) {
        const bool videoDue = video && video->next < videoFrames;
        const bool audioDue = sound && sound->next < audioSamples;
        if (!videoDue && !audioDue) break;
        // The track that is behind in time goes next.
        const bool videoFirst =
            videoDue && (!audioDue || av_compare_ts(video->next, video->codec->time_base, sound->next,
                                                    sound->codec->time_base) <= 0);
        if (videoFirst) {
            fillVideo(*video);
            drain(output, *video, video->frame);
        } else {
            fillAudio(*sound, audio->channels);
            drain(output, *sound, sound->frame);
        }
    }
    if (sound && lastBlockAtSeconds) {
        sound->next = qint64(std::llround(*lastBlockAtSeconds * audio->sampleRate));
        fillAudio(*sound, audio->channels);
        drain(output, *sound, sound->frame);
    }
    if (video) drain(output, *video, nullptr);
    if (sound) drain(output, *sound, nullptr);
    check(av_write_trailer(output), "trailer");
    avio_closep(&output->pb);
    if (video) closeTrack(*video);
    if (sound) closeTrack(*sound);
    avformat_free_context(output);
}

void writeToneM4a(const QString& path, double seconds, int sampleRate, int channels) {
    QTemporaryDir folder;
    const QString pcm = folder.filePath(QStringLiteral("tone.pcm"));
    writeTonePcm(pcm, seconds, sampleRate, channels);
    encodePcmFileToAac(pcm, path, sampleRate, channels);
}

QByteArray wavWithListChunk(const QByteArray& pcm, int sampleRate, int channels) {
    auto u32 = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    auto u16 = [](quint16 value) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const QByteArray list = QByteArray("INFOISFT") + u32(14) + QByteArray("Lavf59.27.100\0", 14);
    QByteArray body = QByteArray("WAVE") + "fmt " + u32(16) + u16(1) + u16(quint16(channels)) +
                      u32(quint32(sampleRate)) + u32(quint32(sampleRate * channels * 2)) +
                      u16(quint16(channels * 2)) + u16(16) + "LIST" + u32(quint32(list.size())) + list +
                      "data" + u32(quint32(pcm.size())) + pcm;
    return QByteArray("RIFF") + u32(quint32(body.size())) + body;
}

QByteArray cutOffWav(quint16 formatTag, quint32 claimedSamples, const QByteArray& data) {
    auto u32 = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    auto u16 = [](quint16 value) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const bool isPcm = formatTag == 1;
    const quint32 claimedBytes = isPcm ? claimedSamples * 2 : quint32(data.size()) * 200;
    const QByteArray body = QByteArray("WAVE") + "fmt " + u32(16) + u16(formatTag) + u16(1) + u32(16'000) +
                            u32(isPcm ? 32'000 : 4'000) + u16(isPcm ? 2 : 1) + u16(isPcm ? 16 : 0) + "fact" +
                            u32(4) + u32(claimedSamples) + "data" + u32(claimedBytes);
    return QByteArray("RIFF") + u32(quint32(body.size()) + claimedBytes) + body + data;
}

}  // namespace vellis::testing
