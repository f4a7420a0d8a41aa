#pragma once

#include "core/data/model/CaptureStats.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// The optional parts of a note being created.
struct NewNoteOptions {
    QStringList summary;
    std::optional<QString> rawTranscript;
    std::optional<CaptureStats> captureStats;
    bool pending = false;
    std::optional<double> position;  // none: the next note position
};

}  // namespace vellis
