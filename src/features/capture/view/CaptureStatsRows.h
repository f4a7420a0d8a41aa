#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vellis {

struct CaptureStats;

// Milliseconds for people: 850ms, 1.2s, 1m 5s.
QString statsMsText(qint64 ms);
// Audio length as a clock: 01:05, 1:02:05.
QString statsDurationText(double seconds);

// One line of the statistics flyout.
struct StatsRow {
    enum class Kind { section, row, chunkTimes };
    Kind kind = Kind::row;
    QString label;  // a section's name as written (the flyout shows it in upper case)
    QString value;
    bool indented = false;
    bool operator==(const StatsRow&) const = default;
};

// The sections and rows of one capture's statistics, in order; a row whose condition fails is
// left out, a figure that does not apply or is absent reads "—".
QList<StatsRow> captureStatsRows(const CaptureStats& stats);

}  // namespace vellis
