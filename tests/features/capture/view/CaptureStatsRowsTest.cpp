#include "features/capture/view/CaptureStatsRows.h"

#include "core/data/model/CaptureStats.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(CaptureStatsRowsTest, MillisecondsReadAsMsSecondsOrMinutes) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0ms"},        {850, "850ms"},    {999, "999ms"},     {1000, "1.0s"},        {1240, "1.2s"},
        {1250, "1.3s"},    {59'400, "59.4s"}, {59'449, "59.4s"},  {59'450, "59.5s"},     {59'500, "1m 0s"},
        {59'600, "1m 0s"}, {61'000, "1m 1s"}, {125'000, "2m 5s"}, {3'725'000, "62m 5s"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(statsMsText(ms), QString::fromUtf8(text)) << ms;
}

TEST(CaptureStatsRowsTest, AudioLengthReadsAsAClock) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},      {0.5, "00:01"},    {59.4, "00:59"},   {59.5, "01:00"},      {65, "01:05"},
        {3599.4, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {36'000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(statsDurationText(seconds), QString::fromUtf8(text)) << seconds;
}

// The rows as "label=value" ("# name" for a section, "  " before an indented row).
QStringList flattened(const CaptureStats& stats) {
    QStringList lines;
    for (const StatsRow& row : captureStatsRows(stats)) {
        switch (row.kind) {
            case StatsRow::Kind::section:
                lines << "# " + row.label;
                break;
            case StatsRow::Kind::row:
                lines << (row.indented ? "  " : "") + row.label + "=" + row.value;
                break;
            case StatsRow::Kind::chunkTimes:
                lines << "chunks=" + row.value;
                break;
        }
    }
    return lines;
}

CaptureStats onDeviceStats() {
    CaptureStats s;
    s.asrModel = "small";
    s.asrBackend = "GPU";
    s.formatModel = "Gemma4 E2B";
    s.formatBackend = "CPU";
    s.segmentTargetSeconds = 30;
    s.audioSeconds = 125.4;
    s.segmentCount = 5;
    s.transcriptionMs = 8'250;
    s.chunkMs = {1'200, 1'650, 2'000, 1'900, 1'500};
    s.tailDrainMs = 1'500;
    s.structureMs = 20'000;
    s.summarizeMs = 5'000;
    s.transcriptChars = 1'800;
    s.outputChars = 1'000;
    s.totalMs = 35'000;
    s.batteryConsumedPct = 2;
    s.maxBatteryTempC = 36.25;
    s.deviceModel = "Framework 13";
    s.androidVersion = "Debian 12";
    s.peakMemoryBytes = 3 * 1048576 / 2;
    return s;
}

TEST(CaptureStatsRowsTest, OnDeviceCaptureShowsEverySectionInOrder) {
    EXPECT_EQ(flattened(onDeviceStats()), (QStringList{
                                              "# Models",
                                              "Transcription=Whisper small · GPU",
                                              "Formatting=Gemma4 E2B · CPU",
                                              "# Audio",
                                              "Length=02:05",
                                              "Segments=5 · 30s target",
                                              "Transcript=1800 chars",
                                              "# Timing",
                                              "Transcription (total)=8.3s",
                                              "Post-record (total)=26.5s",
                                              "  Tail transcription=1.5s",
                                              "  Shaping=20.0s",
                                              "  Summarizing=5.0s",
                                              "Output=1000 chars",
                                              "Output speed=40.0 chars/s",
                                              "Total (end-to-end)=35.0s",
                                              "Speed=0.28× realtime",
                                              "# Device",
                                              "Model=Framework 13",
                                              "OS=Debian 12",
                                              "Battery used=2%",
                                              "Max battery temp=36.3°C",
                                              "Peak memory=1.5 MB",
                                              "# Per-chunk ASR (ms)",
                                              "chunks=1200, 1650, 2000, 1900, 1500",
                                          }));
}

TEST(CaptureStatsRowsTest, CloudCaptureShowsDashesForSegmentsAndTailAndItsUploadRows) {
    const auto stats = CaptureStats::fromCloud(jsonio::Json::object(), 640, 9'000, 2 * 1048576, 1'600);
    ASSERT_TRUE(stats);
    const QStringList rows = flattened(*stats);
    EXPECT_TRUE(rows.contains("Transcription=cloud · Cloud")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("Segments=—"));
    EXPECT_TRUE(rows.contains("  Tail transcription=—"));
    EXPECT_TRUE(rows.contains("Prep=640ms"));
    EXPECT_TRUE(rows.contains("Upload size=2.0 MB"));
    EXPECT_TRUE(rows.contains("Upload time=1.6s · 1.25 MB/s"));
}

TEST(CaptureStatsRowsTest, RowsWhoseConditionFailsAreLeftOutAndAbsentFiguresReadADash) {
    CaptureStats bare;  // nothing recorded at all
    const QStringList rows = flattened(bare);
    for (const char* absent : {"Prep=", "Upload size=", "Upload time=", "Output speed=",
                               "Total (end-to-end)=", "Speed=", "Peak memory=", "# Per-chunk", "chunks="}) {
        EXPECT_FALSE(rows.join('\n').contains(absent)) << absent;
    }
    for (const char* dash :
         {"Model=—", "OS=—", "Battery used=—", "Max battery temp=—", "Transcription=— · —"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(dash))) << dash;

    // Upload time alone, without bytes, has no rate; total without audio has no speed.
    bare.uploadMs = 900;
    bare.totalMs = 4'000;
    const QStringList partial = flattened(bare);
    EXPECT_TRUE(partial.contains("Upload time=900ms"));
    EXPECT_TRUE(partial.contains("Total (end-to-end)=4.0s"));
    EXPECT_FALSE(partial.join('\n').contains("Speed="));
}

}  // namespace
}  // namespace vellis
