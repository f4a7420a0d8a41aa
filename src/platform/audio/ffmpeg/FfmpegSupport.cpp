#include "platform/audio/ffmpeg/FfmpegSupport.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <mutex>

namespace vellis::ffmpeg {

static_assert(media::kFatalLevel == AV_LOG_FATAL);

namespace {

std::atomic<const media::HostHooks*> hostHooks{nullptr};

void logFromLibrary(void* context, int level, const char* format, va_list arguments) {
    // Chatter below the information level is never wanted, and formatting it costs time.
    if (level > AV_LOG_INFO) return;
    const media::HostHooks* hooks = hostHooks.load();
    if (!hooks) return;
    const bool isFatal = level <= AV_LOG_FATAL;
    if (!isFatal && !hooks->wantsChatter()) return;
    // Whether the next piece starts a line, so that it gets the "[name @ 0x…]" prefix.
    thread_local int printPrefix = 1;
    char text[1024];
    av_log_format_line2(context, level, format, arguments, text, sizeof text, &printPrefix);
    hooks->logLine(level, QString::fromUtf8(text).trimmed());
}

}  // namespace

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void routeLibraryLogs(const media::HostHooks& hooks) {
    hostHooks.store(&hooks);
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logFromLibrary); });
}

}  // namespace vellis::ffmpeg
