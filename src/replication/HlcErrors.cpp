#include "replication/HlcErrors.h"

#include "replication/Hlc.h"

namespace vellis {

QString formatDurationUs(qint64 us) {
    const bool negative = us < 0;
    const quint64 magnitude = negative ? quint64(-(us + 1)) + 1 : quint64(us);
    const quint64 fraction = magnitude % 1'000'000;
    const quint64 totalSeconds = magnitude / 1'000'000;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(totalSeconds / 3600)
        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

ClockDriftException::ClockDriftException(qint64 driftUs)
    : VellisError(QStringLiteral("Clock drift of %1 ms exceeds maximum (%2)")
                      .arg(formatDurationUs(driftUs), formatDurationUs(Hlc::kMaxDriftUs))),
      _driftUs(driftUs) {}

OverflowException::OverflowException(int counter)
    : VellisError(QStringLiteral("Timestamp counter overflow: %1").arg(counter)), _counter(counter) {}

DuplicateNodeException::DuplicateNodeException(const QString& nodeId)
    : VellisError(QStringLiteral("Duplicate node: ") + nodeId), _nodeId(nodeId) {}

}  // namespace vellis
