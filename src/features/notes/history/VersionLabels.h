#pragma once

#include "core/data/model/NoteVersion.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace vellis {

// The texts a version is listed by. Everything that depends on the clock or the place takes "now"
// and the time zone, so the same instant always reads the same way in a test.

inline constexpr int kVersionPreviewLength = 100;

// "7:05 PM": the 12-hour clock (0 and 12 read 12), whatever the system's locale.
QString versionClockTime(const QTime& time);

// "Today, 9:41 AM", "Yesterday, 11:50 PM" or "Mar 3, 8:00 AM". Today and yesterday are calendar
// days in the zone, so a 23- or 25-hour day around a clock change counts as one day.
QString versionStamp(qint64 createdAtMs, const QDateTime& now, const QTimeZone& zone);

// The first block that has text once the mark characters are gone, cut at 100 UTF-16 units
// (never between the halves of a surrogate pair) with "…"; else the first summary line; else
// "Empty".
QString versionPreview(const NoteVersion& version);

}  // namespace vellis
