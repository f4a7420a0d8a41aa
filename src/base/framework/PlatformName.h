#pragma once

#include <QString>

#include <optional>

namespace vellis {

// The platform this build runs on, named in one place: as one lower-case word for the event log
// ("macos", "linux") and as people write it ("macOS", "Linux").
struct PlatformName {
    QString word;
    QString display;
};

PlatformName currentPlatform();

// The platform's word followed by the operating system's own text ("linux Debian GNU/Linux 12
// (bookworm)"), as the start of a run is logged and feedback names it; nothing when the system
// gives no text.
std::optional<QString> platformWithVersion();

}  // namespace vellis
