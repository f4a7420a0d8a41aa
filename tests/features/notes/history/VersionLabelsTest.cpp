/*
 * Checks the text helpers behind the version tiles: the clock time, the day stamp and the preview
 * line. They work on plain values, so the tests are tables of inputs and expected strings with no
 * fixture or database. Times are built in a fixed zone with clock changes, and "now" is passed in,
 * so the results do not depend on the machine's clock or zone.
 */
#include "features/notes/history/VersionLabels.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using T = NoteBlockType;

const QTimeZone kBerlin("Europe/Berlin");

qint64 berlinMs(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin).toMSecsSinceEpoch();
}
QDateTime berlin(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

TEST(VersionLabels, ClockTimeUsesTheTwelveHourClock) {
    // Hours 0 and 12 both read as 12, and 13 becomes 1. Minutes keep two digits while the hour has
    // no leading zero, as in "9:05 AM".
    const std::pair<QTime, const char*> cases[] = {
        {QTime(0, 7), "12:07 AM"},   {QTime(0, 0), "12:00 AM"},  {QTime(9, 5), "9:05 AM"},
        {QTime(11, 59), "11:59 AM"}, {QTime(12, 0), "12:00 PM"}, {QTime(13, 30), "1:30 PM"},
        {QTime(23, 50), "11:50 PM"},
    };
    for (const auto& [time, expected] : cases) EXPECT_EQ(versionClockTime(time), expected) << expected;
}

TEST(VersionLabels, StampCountsCalendarDaysInTheZoneAcrossClockChanges) {
    // The zone comes from the time zone data available at run time; without it the table below
    // would mean nothing.
    ASSERT_TRUE(kBerlin.isValid());
    // Elapsed hours cannot decide the word: 20 minutes across midnight is "Yesterday", and so are
    // nearly 47 hours from 00:05 to 23:00 the next day, while 24 hours and 2 minutes can already
    // be two days back. Dates ahead of now or a year back fall through to month and day.
    struct Case {
        const char* name;
        qint64 createdAt;
        QDateTime now;
        const char* expected;
    } cases[] = {
        {"earlier today", berlinMs(2026, 6, 10, 8, 15), berlin(2026, 6, 10, 18, 0), "Today, 8:15 AM"},
        {"yesterday, twenty minutes ago", berlinMs(2026, 6, 9, 23, 50), berlin(2026, 6, 10, 0, 10),
         "Yesterday, 11:50 PM"},
        {"yesterday, over 24 hours ago", berlinMs(2026, 6, 9, 0, 5), berlin(2026, 6, 10, 23, 0),
         "Yesterday, 12:05 AM"},
        {"two days back", berlinMs(2026, 6, 8, 23, 59), berlin(2026, 6, 10, 0, 1), "Jun 8, 11:59 PM"},
        // The 23-hour day of the spring change: its midnight lies 23 hours before the next one.
        {"day after the spring change", berlinMs(2026, 3, 29, 23, 50), berlin(2026, 3, 30, 0, 10),
         "Yesterday, 11:50 PM"},
        {"on the spring change day, before it", berlinMs(2026, 3, 29, 1, 30), berlin(2026, 3, 29, 22, 0),
         "Today, 1:30 AM"},
        // The 25-hour day of the autumn change.
        {"day after the autumn change", berlinMs(2026, 10, 25, 0, 30), berlin(2026, 10, 26, 23, 30),
         "Yesterday, 12:30 AM"},
        {"tomorrow (another device's clock)", berlinMs(2026, 6, 11, 9, 0), berlin(2026, 6, 10, 23, 0),
         "Jun 11, 9:00 AM"},
        {"new year's eve seen on new year's day", berlinMs(2025, 12, 31, 23, 0), berlin(2026, 1, 1, 0, 30),
         "Yesterday, 11:00 PM"},
        {"a year back, same date", berlinMs(2025, 1, 2, 7, 0), berlin(2026, 1, 2, 7, 0), "Jan 2, 7:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone argument alone sets the calendar day. 00:10 on June 10 in Berlin is 22:10 on
        // June 9 in UTC, so taking the date straight from a UTC "now" would turn "Yesterday" into
        // "Today".
        EXPECT_EQ(versionStamp(c.createdAt, c.now, kBerlin), c.expected);
        // "Now" given in another zone is the same instant.
        EXPECT_EQ(versionStamp(c.createdAt, c.now.toUTC(), kBerlin), c.expected);
    }
}

// Fills only the blocks and the summary; the other fields keep their defaults.
NoteVersion version(QList<NoteBlock> blocks, QStringList summary = {}) {
    NoteVersion v;
    v.blocks = std::move(blocks);
    v.summary = std::move(summary);
    return v;
}

TEST(VersionLabels, PreviewDropsMarksCutsAtOneHundredUnitsAndFallsBack) {
    const QString emoji = QString::fromUtf8("😀");  // a surrogate pair
    // With 99 letters in front, the emoji takes units 100 and 101 and straddles the cut, so it is
    // dropped and 99 letters remain. After 98 letters it takes units 99 and 100 and just fits.
    const QString a99(99, QLatin1Char('a'));
    // A block counts as having text only after its marks are removed and its ends trimmed, so
    // "---" and " * " are passed over. Then comes the first summary line, and last the word
    // "Empty". Blanks inside the text stay: removing ">" and "#" from "known > # x" leaves three
    // in a row.
    struct Case {
        const char* name;
        NoteVersion version;
        QString expected;
    } cases[] = {
        {"marks anywhere, hyphens inside words too, blanks kept",
         version({{"", T::paragraph, "  **Bold** and _it_ with `code`, well-known > # x  ", 0}}),
         "Bold and it with code, wellknown   x"},
        {"first block with text decides",
         version({{"", T::divider, "", 0},
                  {"", T::paragraph, "---", 0},
                  {"", T::heading, "## Plan", 0},
                  {"", T::paragraph, "Later", 0}}),
         "Plan"},
        {"exactly 100 kept whole", version({{"", T::paragraph, QString(100, QLatin1Char('b')), 0}}),
         QString(100, QLatin1Char('b'))},
        {"250 cut to 100 and an ellipsis", version({{"", T::paragraph, QString(250, QLatin1Char('c')), 0}}),
         QString(100, QLatin1Char('c')) + QString::fromUtf8("…")},
        {"a pair across the cut is left out whole", version({{"", T::paragraph, a99 + emoji + "tail", 0}}),
         a99 + QString::fromUtf8("…")},
        {"a pair just inside the cut stays",
         version({{"", T::paragraph, QString(98, 'd') + emoji + "tail", 0}}),
         QString(98, 'd') + emoji + QString::fromUtf8("…")},
        {"blocks without text: the first summary line",
         version({{"", T::divider, "", 0}, {"", T::bullet, " * ", 0}}, {"First point", "Second"}),
         "First point"},
        {"only a divider and no summary", version({{"", T::divider, "", 0}}), "Empty"},
        {"nothing at all", version({}), "Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versionPreview(c.version), c.expected);
    }
}

}  // namespace
}  // namespace vellis
