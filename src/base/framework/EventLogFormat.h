#pragma once

#include <QString>
#include <QtGlobal>

namespace vellis {

// The text rules of the event log, kept apart from its files and threads.
namespace eventlog {

inline constexpr int maxLineLength = 1024;
inline constexpr int maxErrorMessageLength = 200;
inline constexpr int maxStackLines = 8;

// "2025-01-31T09:15:02.123456Z": UTC, microseconds.
QString timestamp(qint64 microsecondsSinceEpoch);
// The time, a blank, the event and, for a non-empty detail, a blank and the detail with every run
// of line breaks turned into one blank; cut at maxLineLength without splitting a surrogate pair.
QString line(qint64 microsecondsSinceEpoch, const QString& event, const QString& detail);
// "Type: first line of the message | first; stack; lines".
QString errorDetail(const QString& typeName, const QString& message, const QString& stackTrace);
// Whether a log line is a bare start record ("<time> app.start ...").
bool isStartLine(const QString& line);

}  // namespace eventlog
}  // namespace vellis
