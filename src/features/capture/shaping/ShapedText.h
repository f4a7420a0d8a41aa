#pragma once

#include "core/pipeline/shaping/SummaryParsing.h"

#include <QString>
#include <QtGlobal>

namespace vellis {

// A text shaped on the device: the structured note, its summary (empty when none was asked) and
// how long each step took.
struct ShapedText {
    QString shaped;
    ShapedSummary summary;
    qint64 structureMs = 0;
    qint64 summarizeMs = 0;
};

}  // namespace vellis
