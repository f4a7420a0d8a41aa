#include "features/settings/account/SyncSubtitles.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

QDateTime ago(qint64 ms) {
    return now.addMSecs(-ms);
}

constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

TEST(SyncSubtitles, RelativeTimeCountsWholeTruncatedUnits) {
    const struct {
        qint64 elapsedMs;
        const char* expected;
    } cases[] = {
        {0, "just now"},           {59 * second + 999, "just now"},
        {-5 * minute, "just now"},  // a clock set back: the future reads as now
        {minute, "1m ago"},        {90 * second, "1m ago"},
        {hour - 1, "59m ago"},     {hour, "1h ago"},
        {day - 1, "23h ago"},      {day, "1d ago"},
        {25 * hour, "1d ago"},     {2 * day - 1, "1d ago"},
        {40 * day, "40d ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        EXPECT_EQ(relativeTime(ago(c.elapsedMs), now), c.expected);
    }
}

TEST(SyncSubtitles, SubtitleFollowsThePhase) {
    const struct {
        const char* name;
        SyncStatus status;
        const char* expected;
    } cases[] = {
        {"never synced", {SyncPhase::idle, std::nullopt, std::nullopt, false}, "Click to sync now."},
        {"disabled, never synced",
         {SyncPhase::disabled, std::nullopt, std::nullopt, false},
         "Click to sync now."},
        {"synced 90 s ago", {SyncPhase::idle, ago(90 * second), std::nullopt, false}, "Last synced 1m ago."},
        {"synced 25 h ago", {SyncPhase::idle, ago(25 * hour), std::nullopt, false}, "Last synced 1d ago."},
        {"disabled after a sync",
         {SyncPhase::disabled, ago(3 * hour), std::nullopt, false},
         "Last synced 3h ago."},
        {"syncing",
         {SyncPhase::syncing, ago(hour), std::nullopt, true},
         "Syncing your notes across your devices…"},
        {"offline",
         {SyncPhase::offline, ago(hour), std::nullopt, false},
         "Offline. Your changes will sync when you reconnect."},
        {"error with a text",
         {SyncPhase::error, ago(hour), QString("Sync storage is full."), false},
         "Sync storage is full."},
        {"error without a text",
         {SyncPhase::error, std::nullopt, std::nullopt, false},
         "Something went wrong. Click to try again."},
        {"error with an empty text",
         {SyncPhase::error, std::nullopt, QString(), false},
         "Something went wrong. Click to try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncSubtitle(c.status, now), QString::fromUtf8(c.expected));
    }
}

TEST(SyncSubtitles, RecordingsValueFollowsTheBackupPhase) {
    const struct {
        AudioBackupPhase phase;
        const char* expected;
    } cases[] = {
        {AudioBackupPhase::disabled, "Up to date"},
        {AudioBackupPhase::idle, "Up to date"},
        {AudioBackupPhase::working, "Backing up…"},
        {AudioBackupPhase::waitingForNetwork, "Waiting for Wi-Fi"},
        {AudioBackupPhase::overCap, "Storage full"},
        {AudioBackupPhase::error, "Paused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.phase));
        EXPECT_EQ(recordingsBackupText(c.phase), QString::fromUtf8(c.expected));
    }
}

}  // namespace
}  // namespace vellis
