#pragma once

#include <QDateTime>
#include <QString>

namespace vellis {

// "Mar 7": month abbreviation and day of the month of a local time.
QString noteDateLabel(const QDateTime& created);

// The relative time a note list shows for a note created at `created`, both times local: "now" or
// whole hours ("5h") earlier on the same day, the weekday within a week, the date label after that.
QString noteListTime(const QDateTime& created, const QDateTime& now);

}  // namespace vellis
