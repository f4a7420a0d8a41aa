#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

namespace vellis {

// Local times for the rows of a list without asking the system for each row: Qt's local time asks
// the C library, which looks the zone up again every time.
//
// The system zone is read when a list is built and read in full again only when its id changed.
// Offsets are looked up once per stretch between two of the zone's transitions; rows of a list,
// in creation order, mostly share one.
class DisplayZone {
public:
    // The zone `now` is given in: the system's for a local time, otherwise its own.
    static DisplayZone of(const QDateTime& now);
    explicit DisplayZone(QTimeZone zone);

    // The instant as a time at its fixed offset from UTC in this zone: the same date and time of
    // day as the zone's own local time, with no system calls behind date() or toMSecsSinceEpoch().
    QDateTime local(qint64 msSinceEpoch);

private:
    int offsetAt(qint64 msSinceEpoch);

    QTimeZone _zone;
    // The offset holds for [_validFrom, _validUntil).
    qint64 _validFrom = 0;
    qint64 _validUntil = 0;
    int _offsetSeconds = 0;
};

}  // namespace vellis
