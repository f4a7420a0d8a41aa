#include "features/notes/player/PlayerFormat.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;

TEST(PlayerFormat, Durations) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {0ms, "00:00"},     {999ms, "00:00"},   {65s, "01:05"},        {65'900ms, "01:05"}, {3599s, "59:59"},
        {3600s, "1:00:00"}, {3725s, "1:02:05"}, {36'000s, "10:00:00"}, {-5s, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(playerDurationText(c.duration), c.text) << c.duration.count();
}

TEST(PlayerFormat, SpeedLabels) {
    const struct {
        double speed;
        const char* label;
    } cases[] = {{1.0, "1×"}, {2.0, "2×"}, {1.25, "1.25×"}, {1.5, "1.5×"}, {0.75, "0.75×"}};
    for (const auto& c : cases) EXPECT_EQ(speedLabel(c.speed), QString::fromUtf8(c.label)) << c.speed;
}

TEST(PlayerFormat, RecordingSizes) {
    const struct {
        std::optional<qint64> bytes;
        std::optional<QString> label;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-1, std::nullopt},
        {512 * 1024, "512 KB"},
        {1536, "2 KB"},  // a half rounds away from zero
        {1'048'575, "1024 KB"},
        {1'048'576, "1.0 MB"},
        {3'565'158, "3.4 MB"},
        {10 * 1'048'576, "10 MB"},
        {12 * 1'048'576 + 400'000, "12 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordingSizeLabel(c.bytes), c.label) << (c.bytes ? *c.bytes : -999);
}

TEST(PlayerFormat, BackupSkipReasons) {
    const BackupFacts on{true, true, false};
    const BackupFacts full{true, true, true};
    const struct {
        const char* name;
        BackupFacts facts;
        bool hasBackupId;
        std::optional<qint64> bytes;
        std::optional<AudioBackupSkipReason> reason;
    } cases[] = {
        {"at the limit", on, false, 134'152'192, std::nullopt},
        {"one byte over", on, false, 134'152'193, AudioBackupSkipReason::fileTooLarge},
        {"too large wins over a full store", full, false, 134'152'193, AudioBackupSkipReason::fileTooLarge},
        {"store full", full, false, 1000, AudioBackupSkipReason::storageFull},
        {"backup off", {false, true, true}, false, 134'152'193, std::nullopt},
        {"recordings not kept", {true, false, true}, false, 134'152'193, std::nullopt},
        {"already backed up", full, true, 134'152'193, std::nullopt},
        {"size unknown", full, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupSkipReason(c.facts, c.hasBackupId, c.bytes), c.reason) << c.name;
}

}  // namespace
}  // namespace vellis
