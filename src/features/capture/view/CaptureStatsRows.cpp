#include "features/capture/view/CaptureStatsRows.h"

#include "core/data/model/CaptureStats.h"
#include "core/data/model/DecimalText.h"
#include "features/capture/CaptureTexts.h"

#include <QStringList>

#include <cmath>

namespace vellis {

namespace {

constexpr double kMebibyte = 1048576.0;

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString statsMsText(qint64 ms) {
    if (ms < 1000) return QString::number(ms) + QStringLiteral("ms");
    const qint64 seconds = std::llround(double(ms) / 1000.0);
    if (seconds < 60) return decimalText(double(ms) / 1000.0, 1) + QStringLiteral("s");
    return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) +
           QStringLiteral("s");
}

QString statsDurationText(double seconds) {
    const qint64 whole = std::llround(seconds);
    const QString minutesAndSeconds = twoDigits(whole % 3600 / 60) + QLatin1Char(':') + twoDigits(whole % 60);
    if (whole < 3600) return minutesAndSeconds;
    return QString::number(whole / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

QList<StatsRow> captureStatsRows(const CaptureStats& s) {
    namespace t = capturetexts;
    using Kind = StatsRow::Kind;
    const QString none = CaptureStats::notApplicable();
    const bool cloud = s.isCloud();
    QList<StatsRow> rows;
    const auto section = [&rows](const QString& name) { rows.append({Kind::section, name, {}, false}); };
    const auto row = [&rows](const QString& label, const QString& value, bool indented = false) {
        rows.append({Kind::row, label, value, indented});
    };

    section(t::statsModels);
    row(t::statsTranscription, s.asrModelLabel() + t::statsSeparator + s.asrBackend);
    row(t::statsFormatting, s.formatModel + t::statsSeparator + s.formatBackend);

    section(t::statsAudio);
    row(t::statsLength, statsDurationText(s.audioSeconds));
    row(t::statsSegments, cloud ? none
                                : QString::number(s.segmentCount) + t::statsSeparator +
                                      QString::number(s.segmentTargetSeconds) + t::statsSegmentTarget);
    row(t::statsTranscript, QString::number(s.transcriptChars) + t::statsChars);

    section(t::statsTiming);
    if (s.prepMs > 0) row(t::statsPrep, statsMsText(s.prepMs));
    if (s.uploadBytes > 0) row(t::statsUploadSize, CaptureStats::formatBytes(s.uploadBytes));
    if (s.uploadMs > 0) {
        QString value = statsMsText(s.uploadMs);
        if (s.uploadBytes >= 1 && s.uploadMs >= 1) {
            const double rate = double(s.uploadBytes) / kMebibyte / (double(s.uploadMs) / 1000.0);
            value += t::statsSeparator + decimalText(rate, 2) + t::statsMegabytesPerSecond;
        }
        row(t::statsUploadTime, value);
    }
    const qint64 shapingMs = s.structureMs + s.summarizeMs;
    row(t::statsTranscriptionTotal, statsMsText(s.transcriptionMs));
    row(t::statsPostRecordTotal, statsMsText(s.tailDrainMs + shapingMs));
    row(t::statsTailTranscription, cloud ? none : statsMsText(s.tailDrainMs), true);
    row(t::statsShaping, statsMsText(s.structureMs), true);
    row(t::statsSummarizing, statsMsText(s.summarizeMs), true);
    row(t::statsOutput, QString::number(s.outputChars) + t::statsChars);
    if (shapingMs > 0) {
        const double speed = double(s.outputChars) / (double(shapingMs) / 1000.0);
        row(t::statsOutputSpeed, decimalText(speed, 1) + t::statsCharsPerSecond);
    }
    if (s.totalMs > 0) row(t::statsTotal, statsMsText(s.totalMs));
    if (s.audioSeconds > 0 && s.totalMs > 0)
        row(t::statsSpeed, decimalText(double(s.totalMs) / 1000.0 / s.audioSeconds, 2) + t::statsRealtime);

    section(t::statsDevice);
    row(t::statsDeviceModel, s.deviceModel.value_or(none));
    row(t::statsOs, s.androidVersion.value_or(none));
    row(t::statsBatteryUsed,
        s.batteryConsumedPct ? QString::number(*s.batteryConsumedPct) + QStringLiteral("%") : none);
    row(t::statsMaxBatteryTemp,
        s.maxBatteryTempC ? decimalText(*s.maxBatteryTempC, 1) + QStringLiteral("°C") : none);
    if (s.peakMemoryBytes) row(t::statsPeakMemory, CaptureStats::formatBytes(*s.peakMemoryBytes));

    if (!s.chunkMs.isEmpty()) {
        section(t::statsPerChunk);
        QStringList times;
        for (const qint64 ms : s.chunkMs) times.append(QString::number(ms));
        rows.append({Kind::chunkTimes, {}, times.join(QStringLiteral(", ")), false});
    }
    return rows;
}

}  // namespace vellis
