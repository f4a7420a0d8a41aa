#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// The build number the bundle reports, as the whole decimal number it must be; 0 when it is
// anything else (a dotted version, letters, a sign, empty, or too large for an int).
int normalizedBuildOf(const QString& bundleBuildNumber);

// Whether an application store governs this installation's updates. None does here.
QCoro::Task<bool> storeGovernedInstall();

}  // namespace vellis
