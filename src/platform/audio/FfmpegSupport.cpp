#include "platform/audio/FfmpegSupport.h"

#include "base/framework/EventLog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace vellis::ffmpeg {

Q_LOGGING_CATEGORY(lcFfmpeg, "vellis.media.ffmpeg", QtWarningMsg)

namespace {

const QString kErrorEvent = QStringLiteral("media.ffmpeg-error");

void logFromLibrary(void* context, int level, const char* format, va_list arguments) {
    // Chatter below the information level is never wanted, and formatting it costs time.
    if (level > AV_LOG_INFO) return;
    const bool isFatal = level <= AV_LOG_FATAL;
    if (!isFatal && !lcFfmpeg().isDebugEnabled()) return;
    // Whether the next piece starts a line, so that it gets the "[name @ 0x…]" prefix.
    thread_local int printPrefix = 1;
    char text[1024];
    av_log_format_line2(context, level, format, arguments, text, sizeof text, &printPrefix);
    routeLogLine(EventLog::shared(), level, QString::fromUtf8(text).trimmed());
}

}  // namespace

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void routeLibraryLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logFromLibrary); });
}

void routeLogLine(EventLog& log, int level, const QString& line) {
    if (line.isEmpty()) return;
    if (level <= AV_LOG_FATAL) {
        log.log(kErrorEvent, line);
        return;
    }
    qCDebug(lcFfmpeg).noquote() << line;
}

}  // namespace vellis::ffmpeg
