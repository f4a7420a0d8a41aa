#pragma once

#include "platform/audio/MediaModule.h"

#include <QLatin1String>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <stdexcept>

// Inside the media module only: the program never includes FFmpeg.
namespace vellis::ffmpeg {

// What the module throws. The program catches it as std::runtime_error (see MediaModule.h); the
// text is for people.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit Failure(const char* message) : std::runtime_error(message) {}
};

// FFmpeg's own words for an error code.
QString errorText(int code);

// Takes FFmpeg's messages off the console and hands them to the program, before the first file is
// opened: what it says about the files it reads is the program's to report.
void routeLibraryLogs(const media::HostHooks& hooks);

// Throws a Failure naming the failed step when FFmpeg reports an error (a negative code).
inline void check(int code, const char* step) {
    if (code < 0) throw Failure(QStringLiteral("%1 failed: %2").arg(QLatin1String(step), errorText(code)));
}

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// The module's three services.
std::unique_ptr<media::OpenedMedia> openMedia(const QString& path, const QString& name,
                                              const MediaProbeLimits& limits);
void encodePcmFileToAac(const QString& pcmPath, const QString& outPath, int sampleRate, int channels);
std::unique_ptr<media::Resampler> makeResampler(const PcmInputFormat& from);

}  // namespace vellis::ffmpeg
