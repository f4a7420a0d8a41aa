#include "platform/audio/FfmpegLog.h"

#include "base/framework/EventLog.h"
#include "platform/audio/MediaModule.h"

namespace vellis::ffmpeg {

Q_LOGGING_CATEGORY(lcFfmpeg, "vellis.media.ffmpeg", QtWarningMsg)

namespace {

const QString kErrorEvent = QStringLiteral("media.ffmpeg-error");

}  // namespace

void routeLogLine(EventLog& log, int level, const QString& line) {
    if (line.isEmpty()) return;
    if (level <= media::kFatalLevel) {
        log.log(kErrorEvent, line);
        return;
    }
    qCDebug(lcFfmpeg).noquote() << line;
}

}  // namespace vellis::ffmpeg
