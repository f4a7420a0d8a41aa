#include "base/framework/PlatformName.h"

#include <QSysInfo>

namespace vellis {

PlatformName currentPlatform() {
#if defined(Q_OS_MACOS)
    return {QStringLiteral("macos"), QStringLiteral("macOS")};
#elif defined(Q_OS_LINUX)
    return {QStringLiteral("linux"), QStringLiteral("Linux")};
#elif defined(Q_OS_WIN)
    return {QStringLiteral("windows"), QStringLiteral("Windows")};
#else
    return {QSysInfo::kernelType(), QSysInfo::kernelType()};
#endif
}

std::optional<QString> platformWithVersion() {
    const QString version = QSysInfo::prettyProductName().trimmed();
    if (version.isEmpty()) return std::nullopt;
    return currentPlatform().word + u' ' + version;
}

}  // namespace vellis
