#include "core/data/model/CaptureStats.h"

#include "core/data/model/DataFormatError.h"
#include "core/data/model/DecimalText.h"
#include "core/data/model/TextTrim.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vellis {

namespace {

QString cloudName() {
    return QStringLiteral("Cloud");
}
constexpr double kMebibyte = 1048576.0;

jsonio::Json optionalToJson(const std::optional<qint64>& value) {
    return value ? jsonio::Json(*value) : jsonio::Json();
}
jsonio::Json optionalToJson(const std::optional<double>& value) {
    return value ? jsonio::Json(*value) : jsonio::Json();
}
jsonio::Json optionalToJson(const std::optional<QString>& value) {
    return value ? jsonio::fromText(*value) : jsonio::Json();
}

QList<qint64> wholeNumbers(const jsonio::Json* array) {
    QList<qint64> numbers;
    if (!array) return numbers;
    if (!array->is_array()) throw DataFormatError("\"chunkMs\" is not an array");
    for (const jsonio::Json& value : *array) numbers.append(jsonio::wholeNumber(value));
    return numbers;
}

qint64 integerOrZero(const jsonio::Json& object, const char* key) {
    return jsonio::optionalWholeNumber(object, key).value_or(0);
}

using Row = std::pair<QString, QString>;

void appendTable(QString& out, const QString& section, const std::vector<Row>& rows) {
    out += QLatin1String("## ") + section + QLatin1Char('\n');
    out += QLatin1String("| Field | Value |\n| --- | --- |\n");
    for (const auto& [field, value] : rows)
        out += QLatin1String("| ") + field + QLatin1String(" | ") + value + QLatin1String(" |\n");
    out += QLatin1Char('\n');
}

QString number(qint64 value) {
    return QString::number(value);
}

}  // namespace

jsonio::Json CaptureStats::toMap() const {
    jsonio::Json map = jsonio::Json::object();
    map["asrModel"] = jsonio::fromText(asrModel);
    map["formatModel"] = jsonio::fromText(formatModel);
    map["asrBackend"] = jsonio::fromText(asrBackend);
    map["formatBackend"] = jsonio::fromText(formatBackend);
    map["segmentTargetSeconds"] = segmentTargetSeconds;
    map["audioSeconds"] = audioSeconds;
    map["segmentCount"] = segmentCount;
    map["transcriptionMs"] = transcriptionMs;
    jsonio::Json chunks = jsonio::Json::array();
    for (qint64 ms : chunkMs) chunks.push_back(ms);
    map["chunkMs"] = std::move(chunks);
    map["tailDrainMs"] = tailDrainMs;
    map["structureMs"] = structureMs;
    map["summarizeMs"] = summarizeMs;
    map["transcriptChars"] = transcriptChars;
    map["outputChars"] = outputChars;
    map["uploadBytes"] = uploadBytes;
    map["uploadMs"] = uploadMs;
    map["prepMs"] = prepMs;
    map["totalMs"] = totalMs;
    map["batteryConsumedPct"] = optionalToJson(batteryConsumedPct);
    map["maxBatteryTempC"] = optionalToJson(maxBatteryTempC);
    map["deviceModel"] = optionalToJson(deviceModel);
    map["androidVersion"] = optionalToJson(androidVersion);
    map["peakMemoryBytes"] = optionalToJson(peakMemoryBytes);
    return map;
}

QString CaptureStats::encode() const {
    return jsonio::writeCompact(toMap());
}

QString CaptureStats::toJsonString() const {
    return jsonio::writeIndented(toMap());
}

std::optional<CaptureStats> CaptureStats::decode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const std::optional<jsonio::Json> parsed = jsonio::parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const jsonio::Json& map = *parsed;
    try {
        CaptureStats stats;
        stats.asrModel = jsonio::optionalText(map, "asrModel").value_or(notApplicable());
        stats.formatModel = jsonio::optionalText(map, "formatModel").value_or(notApplicable());
        stats.asrBackend = jsonio::optionalText(map, "asrBackend").value_or(notApplicable());
        stats.formatBackend = jsonio::optionalText(map, "formatBackend").value_or(notApplicable());
        stats.segmentTargetSeconds = integerOrZero(map, "segmentTargetSeconds");
        stats.audioSeconds = jsonio::optionalReal(map, "audioSeconds").value_or(0.0);
        stats.segmentCount = integerOrZero(map, "segmentCount");
        stats.transcriptionMs = integerOrZero(map, "transcriptionMs");
        stats.chunkMs = wholeNumbers(jsonio::member(map, "chunkMs"));
        stats.tailDrainMs = integerOrZero(map, "tailDrainMs");
        stats.structureMs = integerOrZero(map, "structureMs");
        stats.summarizeMs = integerOrZero(map, "summarizeMs");
        stats.transcriptChars = integerOrZero(map, "transcriptChars");
        stats.outputChars = integerOrZero(map, "outputChars");
        stats.uploadBytes = integerOrZero(map, "uploadBytes");
        stats.uploadMs = integerOrZero(map, "uploadMs");
        stats.prepMs = integerOrZero(map, "prepMs");
        stats.totalMs = integerOrZero(map, "totalMs");
        stats.batteryConsumedPct = jsonio::optionalWholeNumber(map, "batteryConsumedPct");
        stats.maxBatteryTempC = jsonio::optionalReal(map, "maxBatteryTempC");
        stats.deviceModel = jsonio::optionalText(map, "deviceModel");
        stats.androidVersion = jsonio::optionalText(map, "androidVersion");
        stats.peakMemoryBytes = jsonio::optionalWholeNumber(map, "peakMemoryBytes");
        return stats;
    } catch (const DataFormatError&) {
        return std::nullopt;
    }
}

std::optional<CaptureStats> CaptureStats::fromCloud(const std::optional<jsonio::Json>& stats, qint64 prepMs,
                                                    qint64 totalMs, qint64 uploadBytes, qint64 uploadMs) {
    if (!stats || stats->is_null()) return std::nullopt;
    const jsonio::Json& map = *stats;
    if (!map.is_object()) throw DataFormatError("cloud statistics are not an object");
    CaptureStats result;
    result.asrModel = jsonio::optionalText(map, "asrModel").value_or(QStringLiteral("cloud"));
    result.formatModel = jsonio::optionalText(map, "formatModel").value_or(QStringLiteral("cloud"));
    result.asrBackend = jsonio::optionalText(map, "asrBackend").value_or(cloudName());
    result.formatBackend = jsonio::optionalText(map, "formatBackend").value_or(cloudName());
    result.audioSeconds = jsonio::optionalReal(map, "audioSeconds").value_or(0.0);
    result.transcriptionMs = integerOrZero(map, "transcriptionMs");
    result.structureMs = integerOrZero(map, "structureMs");
    result.summarizeMs = integerOrZero(map, "summarizeMs");
    result.transcriptChars = integerOrZero(map, "transcriptChars");
    result.outputChars = integerOrZero(map, "outputChars");
    result.uploadBytes = uploadBytes;
    result.uploadMs = uploadMs;
    result.prepMs = prepMs;
    result.totalMs = totalMs;
    return result;
}

CaptureStats CaptureStats::copyWith(const CaptureStatsUpdate& update) const {
    CaptureStats copy = *this;
    if (update.formatModel) copy.formatModel = *update.formatModel;
    if (update.formatBackend) copy.formatBackend = *update.formatBackend;
    if (update.structureMs) copy.structureMs = *update.structureMs;
    if (update.summarizeMs) copy.summarizeMs = *update.summarizeMs;
    if (update.outputChars) copy.outputChars = *update.outputChars;
    if (update.peakMemoryBytes) copy.peakMemoryBytes = update.peakMemoryBytes;
    return copy;
}

bool CaptureStats::isCloud() const {
    return asrBackend == cloudName() || formatBackend == cloudName();
}

QString CaptureStats::asrModelLabel() const {
    if (asrModel == QLatin1String("base") || asrModel == QLatin1String("small")) {
        return QLatin1String("Whisper ") + asrModel;
    }
    return asrModel;
}

QString CaptureStats::formatBytes(qint64 bytes) {
    if (bytes >= 1048576)
        return decimalText(static_cast<double>(bytes) / kMebibyte, 1) + QLatin1String(" MB");
    if (bytes < 1024) return QString::number(bytes) + QLatin1String(" B");
    return decimalText(static_cast<double>(bytes) / 1024.0, 0) + QLatin1String(" KB");
}

QString CaptureStats::toMarkdown() const {
    const bool cloud = isCloud();
    const QString dot = QStringLiteral(" · ");
    QString out = QStringLiteral("# Capture stats\n\n");

    appendTable(out, QStringLiteral("Models"),
                {{QStringLiteral("Transcription"), asrModelLabel() + dot + asrBackend},
                 {QStringLiteral("Formatting"), formatModel + dot + formatBackend}});

    appendTable(
        out, QStringLiteral("Audio"),
        {{QStringLiteral("Length (s)"), decimalText(audioSeconds, 1)},
         {QStringLiteral("Segments"), cloud ? notApplicable() : number(segmentCount)},
         {QStringLiteral("Segment target (s)"), cloud ? notApplicable() : number(segmentTargetSeconds)},
         {QStringLiteral("Transcript (chars)"), number(transcriptChars)}});

    std::vector<Row> timing;
    if (prepMs > 0) timing.emplace_back(QStringLiteral("Prep (ms)"), number(prepMs));
    if (uploadBytes > 0) timing.emplace_back(QStringLiteral("Upload size"), formatBytes(uploadBytes));
    if (uploadMs > 0) {
        QString value = number(uploadMs);
        if (uploadBytes >= 1 && uploadMs >= 1) {
            const double rate =
                static_cast<double>(uploadBytes) / kMebibyte / (static_cast<double>(uploadMs) / 1000.0);
            value += QLatin1String(" (") + decimalText(rate, 2) + QLatin1String(" MB/s)");
        }
        timing.emplace_back(QStringLiteral("Upload time (ms)"), value);
    }
    const qint64 shapingMs = structureMs + summarizeMs;
    timing.emplace_back(QStringLiteral("Transcription total (ms)"), number(transcriptionMs));
    timing.emplace_back(QStringLiteral("Post-record total (ms)"), number(tailDrainMs + shapingMs));
    timing.emplace_back(QStringLiteral("Tail transcription (ms)"),
                        cloud ? notApplicable() : number(tailDrainMs));
    timing.emplace_back(QStringLiteral("Shaping (ms)"), number(structureMs));
    timing.emplace_back(QStringLiteral("Summarizing (ms)"), number(summarizeMs));
    timing.emplace_back(QStringLiteral("Output (chars)"), number(outputChars));
    if (shapingMs > 0) {
        const double speed = static_cast<double>(outputChars) / (static_cast<double>(shapingMs) / 1000.0);
        timing.emplace_back(QStringLiteral("Output speed (chars/s)"), decimalText(speed, 1));
    }
    if (totalMs > 0) timing.emplace_back(QStringLiteral("Total end-to-end (ms)"), number(totalMs));
    if (audioSeconds > 0 && totalMs > 0) {
        const double realtime = static_cast<double>(totalMs) / 1000.0 / audioSeconds;
        timing.emplace_back(QStringLiteral("Speed (× realtime)"), decimalText(realtime, 2));
    }
    appendTable(out, QStringLiteral("Timing"), timing);

    std::vector<Row> device{
        {QStringLiteral("Model"), deviceModel.value_or(notApplicable())},
        {QStringLiteral("OS"), androidVersion.value_or(notApplicable())},
        {QStringLiteral("Battery used (%)"),
         batteryConsumedPct ? number(*batteryConsumedPct) : notApplicable()},
        {QStringLiteral("Max battery temp (°C)"),
         maxBatteryTempC ? decimalText(*maxBatteryTempC, 1) : notApplicable()},
    };
    if (peakMemoryBytes) device.emplace_back(QStringLiteral("Peak memory"), formatBytes(*peakMemoryBytes));
    appendTable(out, QStringLiteral("Device"), device);

    if (!chunkMs.isEmpty()) {
        out += QLatin1String("## Per-chunk ASR (ms)\n| Chunk | ms |\n| --- | --- |\n");
        for (qsizetype i = 0; i < chunkMs.size(); ++i) {
            out += QLatin1String("| ") + QString::number(i + 1) + QLatin1String(" | ") +
                   number(chunkMs.at(i)) + QLatin1String(" |\n");
        }
    }
    return trimmedEnd(out);
}

}  // namespace vellis
