// Physical removal of old tombstones and its once-a-day gate.
#include "NoteTreeFixture.h"
#include "base/framework/PreferencesStore.h"
#include "core/data/notes/TombstoneGc.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

// The fixture's clock reads 2025-03-04T10:15:30Z, so 30 days back is 2025-02-02.
class TombstonePurgeTest : public testing::NoteTreeFixture {
protected:
    // The preferences file lies in the fixture's own folder, so each test starts with no recorded
    // purge. The notebook is made here because tombstoneAt needs one.
    TombstonePurgeTest() : preferences(folder.file(QStringLiteral("prefs.ini"))) {
        nb = newNotebook(QStringLiteral("nb"));
    }

    // A note deleted for good whose rows carry the given clock time.
    QString tombstoneAt(const QString& title, const QString& isoTime) {
        const QString id = newNote(nb, title);
        // The snapshot has to come before the delete, so that the tombstone also has a version
        // row.
        runTask(versionRepository.snapshotNote(id));
        runTask(trashRepository.deleteNote(id));
        // Deleting stamps the rows with the fixture's time, so the clock is overwritten
        // afterwards. The text starts with the ISO time in UTC, which makes its text order the
        // order in time.
        const QString clockText = isoTime + QStringLiteral("-0000-6f1c7a52-8f0e-4f43-9a40-5b2f4d1c9e01");
        for (const char* sql : {"UPDATE notes SET hlc = '%1' WHERE id = '%2'",
                                "UPDATE note_blocks SET hlc = '%1' WHERE note_id = '%2'",
                                "UPDATE note_versions SET hlc = '%1' WHERE note_id = '%2'"}) {
            executeDirect(QString::fromLatin1(sql).arg(clockText, id));
        }
        return id;
    }
    QStringList remainingTitles() {
        QStringList result;
        // Has no filter on state, so a tombstone is listed until its row is physically removed.
        for (const SqlRow& row : rows("SELECT title FROM notes ORDER BY title")) result << row.text("title");
        return result;
    }
    // Tombstoned block rows with an old clock, made straight in the table.
    void oldBlockTombstones(int howMany) {
        // The recursive query counts from 1 to howMany and gives at least one row, even for 0. Ids
        // start at old1 in each call, so the tests call it again only once the earlier rows are
        // gone.
        executeDirect(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO note_blocks (id, note_id, position, type, text, is_deleted, hlc, node_id, "
                "modified) SELECT 'old' || i, 'gone', i, 'paragraph', '', 1, "
                "'2024-01-01T00:00:00.000Z-0000-n', 'n', '2024-01-01T00:00:00.000Z-0000-n' FROM n")
                .arg(howMany));
    }

    PreferencesStore preferences;
    QString nb;
};

TEST_F(TombstonePurgeTest, RemovesTombstonesBeforeMidnightUtcOfTheCutoffDay) {
    tombstoneAt(QStringLiteral("a year ago"), QStringLiteral("2024-03-01T12:00:00.000Z"));
    tombstoneAt(QStringLiteral("before the day"), QStringLiteral("2025-02-01T23:59:59.999Z"));
    tombstoneAt(QStringLiteral("start of the day"), QStringLiteral("2025-02-02T00:00:00.000Z"));
    tombstoneAt(QStringLiteral("recent"), QStringLiteral("2025-03-03T09:00:00.000Z"));
    const QString live = newNote(nb, QStringLiteral("live"));
    // Older than all the tombstones but not deleted, so age alone must not remove it.
    executeDirect(
        QStringLiteral("UPDATE notes SET hlc = '2020-01-01T00:00:00.000Z-0000-n' WHERE id = '%1'").arg(live));

    const auto at = [](const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    };
    // The cutoff is the earlier of the push point and 30 days back, taken down to midnight UTC.
    // With no push point it is 2025-02-02T00:00Z: a tombstone from 23:59:59.999 the day before
    // goes, one from exactly midnight stays.
    struct Case {
        const char* name;
        std::optional<QDateTime> pushedThrough;
        int removed;  // each tombstoned note has a notes, a block and a version row
        QStringList remaining;
    };
    // In order: each run removes what the cases before it kept.
    const std::vector<Case> cases = {
        // 01:00 at +02:00 is still 2024-03-01 in UTC, so that day's tombstone stays.
        {"pushed long ago, local time",
         at("2024-03-02T01:00:00+02:00"),
         0,
         {"a year ago", "before the day", "live", "recent", "start of the day"}},
        {"pushed long ago",
         at("2024-03-02T00:00:00Z"),
         3,
         {"before the day", "live", "recent", "start of the day"}},
        // A push point later than 30 days back never lets more go.
        {"pushed two days ago", at("2025-03-02T08:00:00Z"), 3, {"live", "recent", "start of the day"}},
        {"no push point", std::nullopt, 0, {"live", "recent", "start of the day"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result counts rows over the three tables, so one purged note adds 3. The last case
        // adds 0 because the run before it used the same cutoff.
        EXPECT_EQ(runTask(housekeeping.vacuumTombstones(c.pushedThrough)), c.removed);
        EXPECT_EQ(remainingTitles(), c.remaining);
    }
    EXPECT_EQ(count("notes_fts"), 1);
    // One block each for the live note and the two remaining tombstones. The full-text table holds
    // the live note alone.
    EXPECT_EQ(count("note_blocks"), 3);
}

TEST_F(TombstonePurgeTest, LargeTablesAreClearedInStatementsOfAtMost5000Rows) {
    // Just under one batch, exactly one batch, and 12000, which takes three (5000 + 5000 + 2000).
    // The returned number must be the total, not the size of the last batch.
    for (int rows : {4999, 5000, 12000}) {
        SCOPED_TRACE(rows);
        oldBlockTombstones(rows);
        EXPECT_EQ(runTask(housekeeping.vacuumTombstones()), rows);
        EXPECT_EQ(count("note_blocks"), 0);
    }
}

TEST_F(TombstonePurgeTest, TheGateRunsTheRemovalAtMostOnceADayAndRetriesAfterAFailure) {
    oldBlockTombstones(3);
    EXPECT_EQ(runTask(maybeVacuumTombstones(housekeeping, preferences, clock)), 3);
    EXPECT_EQ(preferences.readValue<qint64>(kTombstoneVacuumAtKey, 0), clock.nowMs());

    oldBlockTombstones(2);
    // One millisecond short of a day, so the gate is still shut. The two rows left in the table
    // show that the 0 means "not run" and not "nothing to remove".
    clock.advance(86'400'000 - 1);
    EXPECT_EQ(runTask(maybeVacuumTombstones(housekeeping, preferences, clock)), 0);
    EXPECT_EQ(count("note_blocks"), 2);

    // A failed run answers 0 and leaves the gate open.
    clock.advance(1);
    // Exactly one day has passed now, so the next call runs. The stored time is still that of the
    // first run.
    const qint64 lastRun = preferences.readValue<qint64>(kTombstoneVacuumAtKey, 0);
    executeDirect(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON note_blocks BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // The error does not reach the caller. The stored time stays unchanged, so the next call may
    // try again at once instead of a day later, and it removes the two rows as soon as the trigger
    // is gone.
    EXPECT_EQ(runTask(maybeVacuumTombstones(housekeeping, preferences, clock)), 0);
    EXPECT_EQ(preferences.readValue<qint64>(kTombstoneVacuumAtKey, 0), lastRun);
    executeDirect(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(runTask(maybeVacuumTombstones(housekeeping, preferences, clock)), 2);
    EXPECT_EQ(count("note_blocks"), 0);
}

}  // namespace
}  // namespace vellis
