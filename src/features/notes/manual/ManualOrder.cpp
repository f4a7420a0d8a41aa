#include "features/notes/manual/ManualOrder.h"

#include <QEasingCurve>

namespace vellis::manualorder {

std::optional<std::pair<int, int>> idsMove(const QStringList& ids, const QStringList& shown, int from,
                                           int to) {
    if (from < 0 || from >= shown.size() || to < 0 || to >= shown.size() || from == to) return std::nullopt;
    const QString& moved = shown[from];
    const int idsFrom = int(ids.indexOf(moved));
    if (idsFrom < 0) return std::nullopt;
    QStringList rest = shown;
    rest.removeAt(from);
    QStringList without = ids;
    without.removeAt(idsFrom);
    int idsTo;
    if (to < rest.size()) {
        idsTo = int(without.indexOf(rest[to]));
    } else {
        idsTo = int(without.indexOf(rest.last())) + 1;
    }
    if (idsTo < 0 || idsTo == idsFrom) return std::nullopt;
    return std::make_pair(idsFrom, idsTo);
}

double liftScale(double t) {
    return 1.0 + 0.03 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(qBound(0.0, t, 1.0));
}

}  // namespace vellis::manualorder
