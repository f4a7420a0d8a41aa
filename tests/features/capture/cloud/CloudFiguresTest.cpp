#include "features/capture/cloud/CloudFigures.h"
#include "features/capture/cloud/ComposedTitle.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <limits>

namespace vellis {
namespace {

TEST(CloudFiguresTest, AChunkAddsOnlyWhatFollowsThePreviousChunksText) {
    const struct {
        QString previous;
        QString next;
        QString fresh;
    } cases[] = {
        {"", "hello there", "hello there"},
        {"hello", "hello there", "there"},
        {"hello there", "hello there", ""},  // nothing new, though the index still moves on
        {"hello there", "good morning ", "good morning"},
        {"hello", "  hello", "hello"},  // not a continuation: the whole text, trimmed
        {"hello ", "hello \n world", "world"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cloudSegmentDelta(c.previous, c.next), c.fresh)
            << c.previous.toStdString() << " | " << c.next.toStdString();
}

TEST(CloudFiguresTest, TheServicesAudioSecondsBecomeWholeMillisecondsOnlyWhenAboveZero) {
    using Json = nlohmann::ordered_json;
    const struct {
        std::optional<Json> stats;
        std::optional<qint64> ms;
    } cases[] = {
        {Json{{"audioSeconds", 12.3456}}, 12'346},
        {Json{{"audioSeconds", 3}}, 3'000},
        {Json{{"audioSeconds", 0.0004}}, 0},
        {Json{{"audioSeconds", 0}}, std::nullopt},
        {Json{{"audioSeconds", -2}}, std::nullopt},
        {Json{{"audioSeconds", "12"}}, std::nullopt},
        {Json::object(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverAudioDurationMs(c.stats), c.ms) << (c.stats ? c.stats->dump() : "none");
}

TEST(CloudFiguresTest, AnEstimateIsAStraightLineInTheSizeBetweenOnePointFiveSecondsAndThirtyMinutes) {
    const struct {
        ZovEstimateLine line;
        qint64 bytes;
        qint64 ms;
    } cases[] = {
        {{900, 0, 1}, 1'000, 1'500},        {{1'000, 0.5, 1}, 10'000, 6'000},
        {{1'000, 0.0005, 1}, 2'001, 1'500}, {{0, 0.00125, 1}, 2'000'001'000, 1'800'000},  // two hours' worth
        {{7'200'000, 0, 1}, 1, 1'800'000},  {{2'000.4, 0, 1}, 1, 2'000},
        {{2'000.5, 0, 1}, 1, 2'001},        {{std::numeric_limits<double>::quiet_NaN(), 0, 1}, 1, 1'500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cloudEstimateMs(c.line, c.bytes), c.ms)
            << c.line.interceptMs << " + " << c.line.slopePerByte;
}

TEST(CloudFiguresTest, AComposedTitleTakesTheSummarysThenTheBodysThenNewNote) {
    EXPECT_EQ(composeTitle("Title: Plans for the week", "Weekly plan"), "Plans for the week");
    EXPECT_EQ(composeTitle("", "Weekly plan"), "Weekly plan");
    EXPECT_EQ(composeTitle("", ""), "New note");
}

}  // namespace
}  // namespace vellis
