#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <optional>

namespace vellis::testing {

// Writes `seconds` of a 440 Hz tone as headerless 16-bit little-endian PCM.
inline void writeTonePcm(const QString& path, double seconds, int sampleRate = 16'000, int channels = 1) {
    const qint64 frames = qint64(std::llround(seconds * sampleRate));
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < frames; ++i) {
        const auto value = qint16(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / sampleRate));
        for (int c = 0; c < channels; ++c) qToLittleEndian(value, pcm.data() + 2 * (i * channels + c));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pcm) != pcm.size())
        qFatal("could not write the PCM fixture");
}

struct AudioFileFacts {
    QString container;
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    qint64 durationMs = 0;
};

// What FFmpeg reads back from an audio file; none when it cannot open it.
inline std::optional<AudioFileFacts> probeAudioFile(const QString& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<AudioFileFacts> facts;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVCodecParameters* parameters = input->streams[index]->codecpar;
            facts = AudioFileFacts{QString::fromUtf8(input->iformat->name),
                                   QString::fromUtf8(avcodec_get_name(parameters->codec_id)),
                                   parameters->sample_rate, parameters->ch_layout.nb_channels,
                                   input->duration * 1000 / AV_TIME_BASE};
        }
    }
    avformat_close_input(&input);
    return facts;
}

}  // namespace vellis::testing
