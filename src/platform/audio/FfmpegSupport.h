#pragma once

#include <QLatin1String>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace vellis::ffmpeg {

// FFmpeg's own words for an error code.
QString errorText(int code);

// Throws `Error` naming the failed step when FFmpeg reports an error (a negative code).
template <typename Error>
void check(int code, const char* step) {
    if (code < 0) throw Error(QStringLiteral("%1 failed: %2").arg(QLatin1String(step), errorText(code)));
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

}  // namespace vellis::ffmpeg
