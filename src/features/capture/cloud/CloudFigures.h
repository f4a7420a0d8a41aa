#pragma once

#include "core/sync/cloud/ZovEstimate.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis {

// The new part of a transcript chunk: what follows the previous chunk's text when the new one
// starts with it, else the whole new text; trimmed either way.
QString cloudSegmentDelta(const QString& previous, const QString& next);

// The recording's length the service measured ("audioSeconds"), in whole milliseconds; none when
// it is missing, not a number or not above 0.
std::optional<qint64> serverAudioDurationMs(const std::optional<nlohmann::ordered_json>& stats);

// One estimate of the service's time model for an upload of `bytes`: a straight line, never
// below 1.5 s and never above 30 minutes.
qint64 cloudEstimateMs(const ZovEstimateLine& line, qint64 bytes);

// The predicted preparation and transcription times; zeros when unknown.
struct CloudEstimates {
    qint64 asrMs = 0;
    qint64 prepMs = 0;
};

}  // namespace vellis
