#include "core/data/notes/DisplayZone.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <limits>
#include <utility>

namespace vellis {

namespace {

// The system zone, kept for the run and loaded again when the system names another one.
QTimeZone systemZone() {
    static QMutex mutex;
    static QByteArray id;
    static QTimeZone zone;
    const QByteArray current = QTimeZone::systemTimeZoneId();
    QMutexLocker lock(&mutex);
    if (current != id || !zone.isValid()) {
        zone = QTimeZone::systemTimeZone();
        id = current;
    }
    return zone;
}

}  // namespace

DisplayZone DisplayZone::of(const QDateTime& now) {
    if (now.timeSpec() == Qt::LocalTime) return DisplayZone(systemZone());
    return DisplayZone(now.timeZone());
}

DisplayZone::DisplayZone(QTimeZone zone) : _zone(std::move(zone)) {}

int DisplayZone::offsetAt(qint64 msSinceEpoch) {
    if (msSinceEpoch >= _validFrom && msSinceEpoch < _validUntil) return _offsetSeconds;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc());
    _offsetSeconds = _zone.offsetFromUtc(at);
    _validFrom = msSinceEpoch;
    _validUntil = msSinceEpoch + 1;
    if (!_zone.hasTransitions()) {
        if (_zone.isValid() && !_zone.hasDaylightTime()) {
            _validFrom = std::numeric_limits<qint64>::min();
            _validUntil = std::numeric_limits<qint64>::max();
        }
        return _offsetSeconds;
    }
    const QTimeZone::OffsetData previous = _zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = _zone.nextTransition(at);
    _validFrom =
        previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    _validUntil = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    return _offsetSeconds;
}

QDateTime DisplayZone::local(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, offsetAt(msSinceEpoch));
}

}  // namespace vellis
