#pragma once

#include <QString>

namespace vellis {

// The platform this build runs on, named in one place: as one lower-case word for the event log
// ("macos", "linux") and as people write it ("macOS", "Linux").
struct PlatformName {
    QString word;
    QString display;
};

PlatformName currentPlatform();

}  // namespace vellis
