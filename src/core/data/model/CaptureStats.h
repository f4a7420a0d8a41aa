#pragma once

#include "core/data/model/JsonValues.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vellis {

// The fields a finished shaping step may fill in on statistics recorded earlier in the capture.
struct CaptureStatsUpdate {
    std::optional<QString> formatModel;
    std::optional<QString> formatBackend;
    std::optional<qint64> structureMs;
    std::optional<qint64> summarizeMs;
    std::optional<qint64> outputChars;
    std::optional<qint64> peakMemoryBytes;
};

// How one capture went: models and back ends, audio, timings, sizes and device figures.
// Stored as JSON under fixed keys (the field names), so the names and their order are a format.
struct CaptureStats {
    QString asrModel = notApplicable();
    QString formatModel = notApplicable();
    QString asrBackend = notApplicable();     // "CPU" or "GPU" on the device, "Cloud" on the cloud path
    QString formatBackend = notApplicable();  // "GPU" or "CPU" on the device, "Cloud" on the cloud path
    qint64 segmentTargetSeconds = 0;
    double audioSeconds = 0.0;
    qint64 segmentCount = 0;
    qint64 transcriptionMs = 0;  // the sum of chunkMs
    QList<qint64> chunkMs;
    qint64 tailDrainMs = 0;
    qint64 structureMs = 0;
    qint64 summarizeMs = 0;
    qint64 transcriptChars = 0;
    qint64 outputChars = 0;
    qint64 uploadBytes = 0;
    qint64 uploadMs = 0;
    qint64 prepMs = 0;
    qint64 totalMs = 0;
    std::optional<qint64> batteryConsumedPct;
    std::optional<double> maxBatteryTempC;
    std::optional<QString> deviceModel;
    std::optional<QString> androidVersion;
    std::optional<qint64> peakMemoryBytes;

    // "—", written where a figure does not apply or was never recorded.
    static QString notApplicable() { return QStringLiteral("—"); }

    bool operator==(const CaptureStats&) const = default;

    // All 23 keys in field order; absent optional values are null.
    jsonio::Json toMap() const;
    QString encode() const;
    QString toJsonString() const;  // indented by two blanks, for copying

    // Anything malformed gives nothing: the note then has no statistics.
    static std::optional<CaptureStats> decode(const QString& text);

    // The figures a cloud result reports, completed with the ones measured here. A value of the
    // wrong type in the map throws DataFormatError.
    static std::optional<CaptureStats> fromCloud(const std::optional<jsonio::Json>& stats, qint64 prepMs,
                                                 qint64 totalMs, qint64 uploadBytes, qint64 uploadMs);

    CaptureStats copyWith(const CaptureStatsUpdate& update) const;

    bool isCloud() const;
    QString asrModelLabel() const;
    static QString formatBytes(qint64 bytes);

    // The report the statistics flyout copies.
    QString toMarkdown() const;
};

}  // namespace vellis
