/*
 * Compares DisplayZone with Qt's own time zone conversion over many instants, then checks which
 * zone it picks for a given date and time. The instants cluster around each zone's clock changes
 * and come in three orders, all through one DisplayZone object, so an answer that depended on the
 * previous lookup would show up. The last test changes the process-wide TZ variable and puts it
 * back through a scope guard.
 */
#include "core/data/notes/DisplayZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

using namespace vellis;

namespace {

// Instants from 2009 to 2027 at an uneven step, each zone's transitions in that span with the
// milliseconds either side, visited forwards, backwards and in a shuffled order.
std::vector<qint64> instantsAround(const QTimeZone& zone) {
    const qint64 from = QDateTime(QDate(2009, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 until = QDateTime(QDate(2027, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    std::vector<qint64> instants;
    // The step of 7 h 13 min and 17 ms does not divide a day, so the samples drift through all
    // hours.
    for (qint64 ms = from; ms < until; ms += 7 * 3'600'000LL + 13 * 60'000LL + 17) instants.push_back(ms);
    for (const auto& transition : zone.transitions(QDateTime::fromMSecsSinceEpoch(from, QTimeZone::utc()),
                                                   QDateTime::fromMSecsSinceEpoch(until, QTimeZone::utc()))) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        for (const qint64 ms : {at - 1, at, at + 1}) instants.push_back(ms);
    }
    // A copy is needed, since inserting a vector's own range into itself is not allowed.
    const std::vector<qint64> forwards = instants;
    instants.insert(instants.end(), forwards.rbegin(), forwards.rend());
    std::vector<qint64> shuffled = forwards;
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    instants.insert(instants.end(), shuffled.begin(), shuffled.end());
    return instants;
}

// Sets the TZ variable for one scope, as a person changing the system zone would.
class SystemZone {
public:
    explicit SystemZone(const QByteArray& tz)
        : _previous(qgetenv("TZ")), _hadPrevious(qEnvironmentVariableIsSet("TZ")) {
        set(tz);
    }
    ~SystemZone() {
        if (_hadPrevious) {
            set(_previous);
        } else {
            qunsetenv("TZ");
            tzset();
        }
    }
    void set(const QByteArray& tz) {
        qputenv("TZ", tz);
        // Makes the C library take up the new value of TZ.
        tzset();
    }

private:
    QByteArray _previous;
    bool _hadPrevious;
};

}  // namespace

TEST(DisplayZone, GivesTheZonesOwnLocalTimeForEveryInstant) {
    // The zones include a half-hour clock change (Lord Howe), a half-hour offset (Kolkata) and a
    // skipped calendar day (Apia, end of 2011).
    for (const char* id : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                           "America/Sao_Paulo", "Pacific/Apia", "UTC"}) {
        SCOPED_TRACE(id);
        const QTimeZone zone(id);
        ASSERT_TRUE(zone.isValid());
        DisplayZone display(zone);
        int mismatches = 0;
        for (const qint64 ms : instantsAround(zone)) {
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, zone);
            const QDateTime local = display.local(ms);
            if (local.date() != expected.date() || local.time() != expected.time() ||
                local.toMSecsSinceEpoch() != ms) {
                // Prints the first three mismatches per zone but counts them all.
                if (++mismatches <= 3) {
                    ADD_FAILURE() << ms << ": " << local.toString(Qt::ISODateWithMs).toStdString()
                                  << " instead of " << expected.toString(Qt::ISODateWithMs).toStdString();
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(DisplayZone, ALocalTimeFollowsTheSystemZoneWhenItChanges) {
    const qint64 summer = QDateTime(QDate(2025, 7, 1), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    SystemZone system("Europe/Berlin");
    EXPECT_EQ(DisplayZone::of(QDateTime::currentDateTime()).local(summer).time(), QTime(14, 0));
    system.set("Asia/Kolkata");
    // A new DisplayZone is made after the change. Noon UTC is 14:00 in Berlin in summer and 17:30
    // in Kolkata.
    EXPECT_EQ(DisplayZone::of(QDateTime::currentDateTime()).local(summer).time(), QTime(17, 30));

    // A time given in a zone of its own is shown in that zone.
    const QDateTime inNewYork = QDateTime::currentDateTime().toTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(DisplayZone::of(inNewYork).local(summer).time(), QTime(8, 0));
}
