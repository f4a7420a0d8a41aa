/*
 * Checks capture figures on their way from stored JSON or a cloud reply to the Markdown report a
 * person reads. One fully filled on-device sample feeds the round-trip, copy and full-report
 * tests, while the cloud tests build theirs through fromCloud and cut single sections out of the
 * report. Decoding turns bad input into an empty optional, whereas fromCloud throws. The expected
 * strings are compared exactly, so key order, row order, dashes and rounding are all part of what
 * is fixed here.
 */
#include "core/data/model/CaptureStats.h"
#include "core/data/model/DataFormatError.h"
#include "core/data/model/DecimalText.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {

// Upload figures stay at their default of 0, which keeps the upload rows out of the report. The
// five chunk times add up to transcriptionMs (4200), and 125.25 and 36.25 are exact binary ties
// that show how the report rounds. Changing a value here means recomputing the derived rows in the
// full report test.
CaptureStats onDeviceStats() {
    CaptureStats stats;
    stats.asrModel = "small";
    stats.formatModel = "Gemma4 E2B";
    stats.asrBackend = "GPU";
    stats.formatBackend = "GPU";
    stats.segmentTargetSeconds = 30;
    stats.audioSeconds = 125.25;
    stats.segmentCount = 5;
    stats.transcriptionMs = 4200;
    stats.chunkMs = {800, 900, 1000, 700, 800};
    stats.tailDrainMs = 650;
    stats.structureMs = 9000;
    stats.summarizeMs = 3000;
    stats.transcriptChars = 1800;
    stats.outputChars = 1500;
    stats.prepMs = 120;
    stats.totalMs = 15000;
    stats.batteryConsumedPct = 2;
    stats.maxBatteryTempC = 36.25;
    stats.deviceModel = "MacBookPro18,3";
    stats.androidVersion = "macOS 14.5";
    stats.peakMemoryBytes = 1610612736;
    return stats;
}

// The rows of one "## name" section of a report, header lines included.
QString section(const QString& report, const QString& name) {
    // The line break after the name makes the whole heading match, not just its beginning.
    const qsizetype start = report.indexOf("## " + name + "\n");
    if (start < 0) return {};
    const qsizetype end = report.indexOf("\n\n", start);
    // Sections are parted by an empty line. The last one has none after it, so end is -1 and mid
    // takes everything that is left.
    return report.mid(start, end < 0 ? -1 : end - start);
}

}  // namespace

TEST(CaptureStatsJson, EncodesAllKeysInOrderWithNullsForAbsentFigures) {
    // Absent names are written as a dash, but absent optional figures as null, so a reader can
    // tell "not measured" from 0. audioSeconds keeps its decimal point even at zero.
    EXPECT_EQ(
        CaptureStats{}.encode(),
        R"({"asrModel":"—","formatModel":"—","asrBackend":"—","formatBackend":"—",)"
        R"("segmentTargetSeconds":0,"audioSeconds":0.0,"segmentCount":0,"transcriptionMs":0,"chunkMs":[],)"
        R"("tailDrainMs":0,"structureMs":0,"summarizeMs":0,"transcriptChars":0,"outputChars":0,)"
        R"("uploadBytes":0,"uploadMs":0,"prepMs":0,"totalMs":0,"batteryConsumedPct":null,)"
        R"("maxBatteryTempC":null,"deviceModel":null,"androidVersion":null,"peakMemoryBytes":null})");
    EXPECT_TRUE(CaptureStats{}.toJsonString().startsWith("{\n  \"asrModel\": \"—\",\n  \"formatModel\""));
}

TEST(CaptureStatsJson, RoundTripKeepsEveryFieldAndAbsentOptionalsStayAbsent) {
    const CaptureStats full = onDeviceStats();
    // Comparing the optional with a plain value also fails when decode returns nothing. Both the
    // compact and the indented form must be readable.
    EXPECT_EQ(CaptureStats::decode(full.encode()), full);
    EXPECT_EQ(CaptureStats::decode(full.toJsonString()), full);

    CaptureStats partial = onDeviceStats();
    partial.batteryConsumedPct.reset();
    partial.maxBatteryTempC.reset();
    partial.deviceModel.reset();
    partial.androidVersion.reset();
    partial.peakMemoryBytes.reset();
    const std::optional<CaptureStats> decoded = CaptureStats::decode(partial.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, partial);
    EXPECT_FALSE(decoded->peakMemoryBytes.has_value());
}

TEST(CaptureStatsJson, DecodesMissingKeysToDefaultsAndRefusesWrongTypes) {
    // A null counts as a missing key and leaves the default, and a fraction is accepted for a
    // whole-number field by dropping its decimals: 3.7 becomes 3.
    const std::optional<CaptureStats> sparse =
        CaptureStats::decode(R"({"segmentCount":3.7,"asrModel":null,"chunkMs":null,"deviceModel":"Mac"})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->segmentCount, 3);
    EXPECT_EQ(sparse->asrModel, "—");
    EXPECT_TRUE(sparse->chunkMs.isEmpty());
    EXPECT_EQ(sparse->audioSeconds, 0.0);
    EXPECT_EQ(sparse->deviceModel, "Mac");
    EXPECT_FALSE(sparse->batteryConsumedPct.has_value());

    // Fractions are cut towards zero, not floored, so -3.5 gives -3 rather than -4. A whole number
    // is fine for a seconds field.
    const std::optional<CaptureStats> truncated =
        CaptureStats::decode(R"({"chunkMs":[1.9,2,-3.5],"audioSeconds":7})");
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->chunkMs, (QList<qint64>{1, 2, -3}));
    EXPECT_EQ(truncated->audioSeconds, 7.0);

    // One value of the wrong type refuses the whole text, even a single string inside chunkMs.
    // Valid JSON whose root is not an object is refused as well.
    for (const char* bad : {R"({"segmentCount":"3"})", R"({"asrModel":5})", R"({"totalMs":true})",
                            R"({"chunkMs":[1,"2"]})", R"({"chunkMs":5})", R"({"audioSeconds":"1.0"})",
                            R"({"deviceModel":3})", R"({"peakMemoryBytes":"big"})", R"([])", "nope", ""}) {
        EXPECT_EQ(CaptureStats::decode(bad), std::nullopt) << bad;
    }
}

TEST(CaptureStatsCloud, TakesTheServicesFiguresAndTheMeasuredOnes) {
    EXPECT_EQ(CaptureStats::fromCloud(std::nullopt, 1, 2, 3, 4), std::nullopt);

    // The four numbers after the reply are prep time, total time, upload bytes and upload time, in
    // that order. All are plain integers, so swapped arguments would compile; the distinct values
    // here expose a swap.
    const std::optional<CaptureStats> named = CaptureStats::fromCloud(
        jsonio::Json::parse(R"({"asrModel":"whisper-xl","formatModel":"big","audioSeconds":61,)"
                            R"("transcriptionMs":800.8,"structureMs":1200,"summarizeMs":300,)"
                            R"("transcriptChars":900,"outputChars":700,"segmentCount":12})"),
        50, 4000, 2048, 250);
    ASSERT_TRUE(named);
    CaptureStats expected;
    expected.asrModel = "whisper-xl";
    expected.formatModel = "big";
    expected.asrBackend = "Cloud";
    expected.formatBackend = "Cloud";
    expected.audioSeconds = 61.0;
    expected.transcriptionMs = 800;
    expected.structureMs = 1200;
    expected.summarizeMs = 300;
    expected.transcriptChars = 900;
    expected.outputChars = 700;
    expected.uploadBytes = 2048;
    expected.uploadMs = 250;
    expected.prepMs = 50;
    expected.totalMs = 4000;
    EXPECT_EQ(*named, expected);  // segmentCount of the service is not taken

    // An empty reply still counts as a cloud capture and gets placeholder model names, unlike no
    // reply at all, which gives no stats.
    const std::optional<CaptureStats> unnamed = CaptureStats::fromCloud(jsonio::Json::object(), 0, 0, 0, 0);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->asrModel, "cloud");
    EXPECT_EQ(unnamed->formatBackend, "Cloud");
    EXPECT_TRUE(unnamed->isCloud());

    EXPECT_THROW(CaptureStats::fromCloud(jsonio::Json::parse(R"({"outputChars":"9"})"), 0, 0, 0, 0),
                 DataFormatError);
    EXPECT_THROW(CaptureStats::fromCloud(jsonio::Json::parse(R"({"asrModel":1})"), 0, 0, 0, 0),
                 DataFormatError);
    EXPECT_THROW(CaptureStats::fromCloud(jsonio::Json::array(), 0, 0, 0, 0), DataFormatError);
}

TEST(CaptureStatsCopy, ReplacesOnlyTheShapingFigures) {
    const CaptureStats before = onDeviceStats();
    // Members left out of the braces keep the old value. Designated initialisers must follow the
    // order in which the members are declared.
    const CaptureStats after = before.copyWith({.formatModel = "Gemma4 E4B",
                                                .formatBackend = "CPU",
                                                .structureMs = 1,
                                                .summarizeMs = 2,
                                                .outputChars = 3,
                                                .peakMemoryBytes = 4});
    CaptureStats expected = before;
    expected.formatModel = "Gemma4 E4B";
    expected.formatBackend = "CPU";
    expected.structureMs = 1;
    expected.summarizeMs = 2;
    expected.outputChars = 3;
    expected.peakMemoryBytes = 4;
    EXPECT_EQ(after, expected);
    EXPECT_EQ(before.copyWith({}), before);
}

TEST(CaptureStatsDisplay, LabelsModelsAndFormatsSizes) {
    CaptureStats stats;
    // Model names are matched with their exact case, and an unknown one is shown as it stands.
    const std::pair<const char*, const char*> labels[] = {{"base", "Whisper base"},
                                                          {"small", "Whisper small"},
                                                          {"largeTurbo", "largeTurbo"},
                                                          {"Small", "Small"}};
    for (const auto& [model, label] : labels) {
        stats.asrModel = model;
        EXPECT_EQ(stats.asrModelLabel(), label);
    }

    // The unit is chosen from the raw byte count before rounding, so 1048575 stays in KB and reads
    // 1024 KB. KB has no decimals (1536 is 1.5 KB, shown as 2), MB has one.
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 B"},           {1023, "1023 B"},    {1024, "1 KB"},      {1536, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {5347737, "5.1 MB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(CaptureStats::formatBytes(bytes), text) << bytes;

    // The formatting backend alone is enough to make a capture a cloud one, and its case matters.
    stats.asrBackend = "GPU";
    stats.formatBackend = "Cloud";
    EXPECT_TRUE(stats.isCloud());
    stats.formatBackend = "cloud";
    EXPECT_FALSE(stats.isCloud());
}

TEST(DecimalText, RoundsExactTiesAwayFromZero) {
    // Ties are judged on the stored binary value: 0.125 is exact and goes up to 0.13, where
    // rounding half to even would give 0.12. 0.05 is stored slightly above the tie and gives 0.1.
    // A negative value that rounds to zero loses its sign.
    const std::tuple<double, int, const char*> cases[] = {
        {0.125, 2, "0.13"},   {2.675, 2, "2.67"},  // 2.675 is stored just below the tie
        {2.5, 0, "3"},        {-2.5, 0, "-3"},    {0.05, 1, "0.1"},  {9.96, 1, "10.0"},
        {99.5, 0, "100"},     {0.0, 1, "0.0"},    {-0.04, 1, "0.0"}, {1000000.0 / 3, 2, "333333.33"},
        {125.25, 1, "125.3"},
    };
    for (const auto& [value, decimals, text] : cases) EXPECT_EQ(decimalText(value, decimals), text) << value;
}

TEST(CaptureStatsReport, OnDeviceCaptureReportsEverySection) {
    // Derived rows: post-record is tail plus shaping plus summarizing, 650 + 9000 + 3000 = 12650.
    // Output speed is 1500 chars over the 12 s of shaping and summarizing, 125.0. Speed is 15 s of
    // total time over 125.25 s of audio, 0.12, so lower is faster. Peak memory stays in MB above
    // 1024 MB, and no line break ends the report.
    EXPECT_EQ(onDeviceStats().toMarkdown(),
              "# Capture stats\n"
              "\n"
              "## Models\n"
              "| Field | Value |\n"
              "| --- | --- |\n"
              "| Transcription | Whisper small · GPU |\n"
              "| Formatting | Gemma4 E2B · GPU |\n"
              "\n"
              "## Audio\n"
              "| Field | Value |\n"
              "| --- | --- |\n"
              "| Length (s) | 125.3 |\n"
              "| Segments | 5 |\n"
              "| Segment target (s) | 30 |\n"
              "| Transcript (chars) | 1800 |\n"
              "\n"
              "## Timing\n"
              "| Field | Value |\n"
              "| --- | --- |\n"
              "| Prep (ms) | 120 |\n"
              "| Transcription total (ms) | 4200 |\n"
              "| Post-record total (ms) | 12650 |\n"
              "| Tail transcription (ms) | 650 |\n"
              "| Shaping (ms) | 9000 |\n"
              "| Summarizing (ms) | 3000 |\n"
              "| Output (chars) | 1500 |\n"
              "| Output speed (chars/s) | 125.0 |\n"
              "| Total end-to-end (ms) | 15000 |\n"
              "| Speed (× realtime) | 0.12 |\n"
              "\n"
              "## Device\n"
              "| Field | Value |\n"
              "| --- | --- |\n"
              "| Model | MacBookPro18,3 |\n"
              "| OS | macOS 14.5 |\n"
              "| Battery used (%) | 2 |\n"
              "| Max battery temp (°C) | 36.3 |\n"
              "| Peak memory | 1536.0 MB |\n"
              "\n"
              "## Per-chunk ASR (ms)\n"
              "| Chunk | ms |\n"
              "| --- | --- |\n"
              "| 1 | 800 |\n"
              "| 2 | 900 |\n"
              "| 3 | 1000 |\n"
              "| 4 | 700 |\n"
              "| 5 | 800 |");
}

TEST(CaptureStatsReport, CloudCaptureMarksFiguresThatDoNotApply) {
    const std::optional<CaptureStats> cloud = CaptureStats::fromCloud(
        jsonio::Json::parse(R"({"audioSeconds":30,"transcriptionMs":900,"structureMs":500})"), 0, 6000,
        3145728, 1500);
    ASSERT_TRUE(cloud);
    const QString report = cloud->toMarkdown();
    EXPECT_EQ(section(report, "Models"),
              "## Models\n| Field | Value |\n| --- | --- |\n"
              "| Transcription | cloud · Cloud |\n| Formatting | cloud · Cloud |");
    // A dash marks figures a cloud capture does not have, while a transcript length of 0 is still
    // printed as a number.
    EXPECT_EQ(
        section(report, "Audio"),
        "## Audio\n| Field | Value |\n| --- | --- |\n"
        "| Length (s) | 30.0 |\n| Segments | — |\n| Segment target (s) | — |\n| Transcript (chars) | 0 |");
    // The prep row is gone because prep is 0. The rate is 3 MB over 1.5 s, 2.00 MB/s, and speed is
    // 6 s over 30 s of audio, 0.20. Transcription's 900 ms is not part of the post-record total.
    EXPECT_EQ(section(report, "Timing"),
              "## Timing\n| Field | Value |\n| --- | --- |\n"
              "| Upload size | 3.0 MB |\n"
              "| Upload time (ms) | 1500 (2.00 MB/s) |\n"
              "| Transcription total (ms) | 900 |\n"
              "| Post-record total (ms) | 500 |\n"
              "| Tail transcription (ms) | — |\n"
              "| Shaping (ms) | 500 |\n"
              "| Summarizing (ms) | 0 |\n"
              "| Output (chars) | 0 |\n"
              "| Output speed (chars/s) | 0.0 |\n"
              "| Total end-to-end (ms) | 6000 |\n"
              "| Speed (× realtime) | 0.20 |");
    // Absent device values become dashes, but the peak memory row is left out altogether.
    EXPECT_EQ(section(report, "Device"),
              "## Device\n| Field | Value |\n| --- | --- |\n"
              "| Model | — |\n| OS | — |\n| Battery used (%) | — |\n| Max battery temp (°C) | — |");
    // With no chunk times there is no chunk table, which makes Device the closing section.
    EXPECT_FALSE(report.contains("Per-chunk"));
    EXPECT_TRUE(report.endsWith("| Max battery temp (°C) | — |"));
}

TEST(CaptureStatsReport, WithoutUploadPrepOrTotalsOnlyTheFixedTimingRowsRemain) {
    CaptureStats stats;
    stats.uploadMs = 0;
    // Both speed rows would divide by zero here, and they are left out along with the end-to-end
    // total. Tail transcription shows 0 instead of a dash because this is not a cloud capture.
    EXPECT_EQ(section(stats.toMarkdown(), "Timing"),
              "## Timing\n| Field | Value |\n| --- | --- |\n"
              "| Transcription total (ms) | 0 |\n"
              "| Post-record total (ms) | 0 |\n"
              "| Tail transcription (ms) | 0 |\n"
              "| Shaping (ms) | 0 |\n"
              "| Summarizing (ms) | 0 |\n"
              "| Output (chars) | 0 |");

    // An upload time without a size shows no rate.
    stats.uploadMs = 40;
    EXPECT_TRUE(stats.toMarkdown().contains("| Upload time (ms) | 40 |\n"));
}
