#pragma once

#include <QLatin1String>
#include <QLoggingCategory>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace vellis {
class EventLog;
}

namespace vellis::ffmpeg {

// FFmpeg's own messages, off by default: QT_LOGGING_RULES="vellis.media.ffmpeg.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcFfmpeg)

// FFmpeg's own words for an error code.
QString errorText(int code);

// Takes FFmpeg's messages off the console, once per process, before the first file is opened:
// what it says about the files it reads is ours to report. Its fatal errors go to the event log.
void routeLibraryLogs();
// Where one message of FFmpeg goes: fatal errors and worse become one "media.ffmpeg-error"
// event; everything else goes to lcFfmpeg only.
void routeLogLine(EventLog& log, int level, const QString& line);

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
