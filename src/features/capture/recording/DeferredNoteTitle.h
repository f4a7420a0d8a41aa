#pragma once

#include <QDateTime>
#include <QString>

namespace vellis {

// The title of a recording saved to be processed later, from the local time it was saved:
// "Voice note · Mar 3, 9:05 AM" (English month names, a 12-hour clock whatever the locale).
QString deferredNoteTitle(const QDateTime& localTime);

}  // namespace vellis
