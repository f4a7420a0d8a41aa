#include "core/sync/InstallInfo.h"

#include <limits>

namespace vellis {

int normalizedBuildOf(const QString& bundleBuildNumber) {
    if (bundleBuildNumber.isEmpty()) return 0;
    qint64 value = 0;
    for (const QChar c : bundleBuildNumber) {
        // Only ASCII digits: QString::toInt would also take a sign and surrounding blanks.
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max()) return 0;
    }
    return static_cast<int>(value);
}

QCoro::Task<bool> storeGovernedInstall() {
    co_return false;
}

}  // namespace vellis
