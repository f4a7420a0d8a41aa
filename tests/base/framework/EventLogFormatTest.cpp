#include "QtPrinting.h"
#include "base/framework/EventLogFormat.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {
constexpr qint64 t0 = 1'738'314'902'123'456;  // 2025-01-31T09:15:02.123456Z
}

TEST(EventLogFormat, LineIsUtcTimeEventAndFlattenedDetail) {
    struct Case {
        QString event, detail, expected;
    };
    const Case cases[] = {
        {"app.start", "", "2025-01-31T09:15:02.123456Z app.start"},
        {"sync.error", "a\r\n\r\nb", "2025-01-31T09:15:02.123456Z sync.error a b"},
        {"sync.error", "one\ntwo\rthree", "2025-01-31T09:15:02.123456Z sync.error one two three"},
    };
    for (const auto& c : cases) EXPECT_EQ(eventlog::line(t0, c.event, c.detail), c.expected) << c.detail;
    EXPECT_EQ(eventlog::timestamp(1'700'000'000'000'000), "2023-11-14T22:13:20.000000Z");
    EXPECT_EQ(eventlog::timestamp(7), "1970-01-01T00:00:00.000007Z");
}

TEST(EventLogFormat, LongLinesAreCutAt1024WithoutSplittingACharacter) {
    const QString longLine = eventlog::line(t0, "x", QString(1100, u'a'));
    EXPECT_EQ(longLine.size(), 1024);
    EXPECT_TRUE(longLine.startsWith("2025-01-31T09:15:02.123456Z x aaa"));

    // The prefix "<time> x " is 30 units; put a surrogate pair (U+1F600) across the 1024 boundary.
    const QString smiley = QString::fromUcs4(U"\U0001F600");
    const QString straddling = eventlog::line(t0, "x", QString(1024 - 30 - 1, u'a') + smiley + "tail");
    EXPECT_EQ(straddling.size(), 1023);
    EXPECT_FALSE(straddling.back().isHighSurrogate());
    const QString fitting = eventlog::line(t0, "x", QString(1024 - 30 - 2, u'a') + smiley + "tail");
    EXPECT_EQ(fitting.size(), 1024);
    EXPECT_TRUE(fitting.endsWith(smiley));
}

TEST(EventLogFormat, ErrorDetailHasTypeFirstLineAndUpToEightTrimmedStackLines) {
    struct Case {
        QString message, stack, expected;
    };
    const QString longMessage = QString(250, u'm');
    const Case cases[] = {
        {"disk full\nsecond line", "", "IoError: disk full"},
        {"boom", "  #0 main.cpp:1 \n\n   \n#1 app.cpp:2\n", "IoError: boom | #0 main.cpp:1; #1 app.cpp:2"},
        {"boom", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "IoError: boom | 1; 2; 3; 4; 5; 6; 7; 8"},
        {"boom", " \n\t\n", "IoError: boom"},
        {longMessage, "", "IoError: " + QString(200, u'm')},
        {"", "", "IoError: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventlog::errorDetail("IoError", c.message, c.stack), c.expected) << c.message << c.stack;
}

TEST(EventLogFormat, OnlyAnExactAppStartEventIsAStartLine) {
    const std::pair<QString, bool> cases[] = {
        {"2025-01-31T09:15:02.123456Z app.start macos 14.2 build=7", true},
        {"2025-01-31T09:15:02.123456Z app.start", true},
        {"2025-01-31T09:15:02.123456Z app.start\tx", true},
        {"2025-01-31T09:15:02.123456Z app.starter", false},
        {"2025-01-31T09:15:02.123456Z app.start-up", false},
        {"2025-01-31T09:15:02.123456Z sync.error app.start", false},
        {" app.start", false},
        {"app.start", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(eventlog::isStartLine(text), expected) << text;
}
