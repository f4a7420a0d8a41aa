#pragma once

#include "core/data/model/CaptureStats.h"
#include "features/capture/bridges/DeviceStats.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellis {

// What a capture shaped on the device measured, for its statistics.
struct OnDeviceCaptureFigures {
    QString asrModel;          // the stored name of the speech model ("base", "small", "largeTurbo")
    QString formatModel;       // the language model's label
    bool llmRanOnGpu = false;  // where the language model actually ran
    int segmentTargetSeconds = 0;
    qint64 pcmBytes = 0;
    QList<qint64> segmentMs;  // one per segment the recogniser was run on, in order
    qint64 tailDrainMs = 0;
    qint64 structureMs = 0;
    qint64 summarizeMs = 0;
    qint64 transcriptChars = 0;
    qint64 outputChars = 0;
    qint64 prepMs = 0;
    qint64 totalMs = 0;
    std::optional<DeviceStatsSnapshot> startStats;
    std::optional<int> batteryAtStart;
    std::optional<int> batteryLast;  // the last level seen during the capture
    std::optional<double> maxBatteryTempC;
    std::optional<DeviceStatsSnapshot> endStats;  // read while the statistics are built
    std::optional<qint64> peakMemoryBytes;
};

// The statistics of a capture shaped on the device. Speech recognition here runs on the CPU (the
// recogniser is built without a GPU back end), and the language model's back end is the one the
// runtime reports, so the record never claims a GPU for work the CPU did.
CaptureStats onDeviceCaptureStats(const OnDeviceCaptureFigures& figures);

}  // namespace vellis
