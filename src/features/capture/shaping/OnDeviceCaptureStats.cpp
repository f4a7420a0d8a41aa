#include "features/capture/shaping/OnDeviceCaptureStats.h"

#include "platform/audio/AudioFormat.h"

#include <numeric>

namespace vellis {

namespace {

const QString kCpu = QStringLiteral("CPU");
const QString kGpu = QStringLiteral("GPU");

}  // namespace

CaptureStats onDeviceCaptureStats(const OnDeviceCaptureFigures& figures) {
    CaptureStats stats;
    stats.asrModel = figures.asrModel;
    stats.formatModel = figures.formatModel;
    stats.asrBackend = kCpu;
    stats.formatBackend = figures.llmRanOnGpu ? kGpu : kCpu;
    stats.segmentTargetSeconds = figures.segmentTargetSeconds;
    stats.audioSeconds = double(figures.pcmBytes) / audio::kBytesPerSecond;
    stats.segmentCount = figures.segmentMs.size();
    stats.transcriptionMs = std::accumulate(figures.segmentMs.begin(), figures.segmentMs.end(), qint64(0));
    stats.chunkMs = figures.segmentMs;
    stats.tailDrainMs = figures.tailDrainMs;
    stats.structureMs = figures.structureMs;
    stats.summarizeMs = figures.summarizeMs;
    stats.transcriptChars = figures.transcriptChars;
    stats.outputChars = figures.outputChars;
    stats.prepMs = figures.prepMs;
    stats.totalMs = figures.totalMs;

    const std::optional<DeviceStatsSnapshot>& end = figures.endStats;
    const std::optional<int> batteryNow = end && end->batteryLevel ? end->batteryLevel : figures.batteryLast;
    if (figures.batteryAtStart && batteryNow && *figures.batteryAtStart >= *batteryNow)
        stats.batteryConsumedPct = *figures.batteryAtStart - *batteryNow;
    std::optional<double> maxTemp = figures.maxBatteryTempC;
    if (end && end->batteryTemperatureC && (!maxTemp || *end->batteryTemperatureC > *maxTemp))
        maxTemp = end->batteryTemperatureC;
    stats.maxBatteryTempC = maxTemp;
    if (figures.startStats) {
        stats.deviceModel = figures.startStats->deviceModel;
        stats.androidVersion = figures.startStats->osVersion;
    }
    if (figures.peakMemoryBytes && *figures.peakMemoryBytes > 0)
        stats.peakMemoryBytes = figures.peakMemoryBytes;
    return stats;
}

}  // namespace vellis
