#pragma once

#include <QLoggingCategory>
#include <QString>

namespace vellis {
class EventLog;
}

namespace vellis::ffmpeg {

// FFmpeg's own messages, off by default: QT_LOGGING_RULES="vellis.media.ffmpeg.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcFfmpeg)

// Where one message of FFmpeg goes, at FFmpeg's level: fatal errors and worse become one
// "media.ffmpeg-error" event; everything else goes to lcFfmpeg only. What FFmpeg says about the
// files it reads is ours to report, so none of it reaches the console.
void routeLogLine(EventLog& log, int level, const QString& line);

}  // namespace vellis::ffmpeg
