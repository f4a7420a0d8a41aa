#include "features/capture/cloud/CloudFigures.h"

#include <algorithm>
#include <cmath>

namespace vellis {

namespace {

constexpr double kMinEstimateMs = 1'500;
constexpr double kMaxEstimateMs = 1'800'000;

}  // namespace

QString cloudSegmentDelta(const QString& previous, const QString& next) {
    if (next.startsWith(previous)) return next.mid(previous.size()).trimmed();
    return next.trimmed();
}

std::optional<qint64> serverAudioDurationMs(const std::optional<nlohmann::ordered_json>& stats) {
    if (!stats || !stats->is_object()) return std::nullopt;
    const auto found = stats->find("audioSeconds");
    if (found == stats->end() || !found->is_number()) return std::nullopt;
    const double seconds = found->get<double>();
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return qint64(std::llround(seconds * 1000.0));
}

qint64 cloudEstimateMs(const ZovEstimateLine& line, qint64 bytes) {
    const double raw = line.interceptMs + line.slopePerByte * double(bytes);
    // A line that gives no number at all counts as the shortest estimate.
    const double bounded = std::isnan(raw) ? kMinEstimateMs : std::clamp(raw, kMinEstimateMs, kMaxEstimateMs);
    return qint64(std::llround(bounded));
}

}  // namespace vellis
