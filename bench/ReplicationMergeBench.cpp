// Merge and changeset throughput of the replication layer, against a plain SQLite batch insert of
// the same rows and a prepared upsert with the same newer-clock guard into the same filled table.
// Read the rows/s counters and "vs_upsert" as ratios; absolute times vary by machine.
#include <benchmark/benchmark.h>

#include "base/framework/Clock.h"
#include "base/sqlite/SqliteStatement.h"
#include "replication/CrdtTableExecutor.h"
#include "replication/SqlCrdt.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <memory>

namespace {

using namespace vellis;

constexpr int kRows = 10'000;

struct Database {
    Database() {
        sqlite3_open(":memory:", &handle);
        CrdtTableExecutor(handle).execute(
            QStringLiteral("CREATE TABLE notes (id TEXT NOT NULL, notebook_id TEXT NOT NULL, title TEXT NOT "
                           "NULL, preview TEXT "
                           "NOT NULL, position REAL NOT NULL, created_at INTEGER NOT NULL, pinned INTEGER "
                           "NOT NULL DEFAULT 0, "
                           "PRIMARY KEY (id))"));
    }
    ~Database() { sqlite3_close_v2(handle); }
    sqlite3* handle = nullptr;
};

CrdtRecord noteRecord(int i, const Hlc& hlc) {
    return CrdtRecord{{QStringLiteral("id"), QStringLiteral("note-%1").arg(i)},
                      {QStringLiteral("notebook_id"), QStringLiteral("nb")},
                      {QStringLiteral("title"), QStringLiteral("Title %1").arg(i)},
                      {QStringLiteral("preview"), QStringLiteral("A short preview of note %1").arg(i)},
                      {QStringLiteral("position"), double(i) * 1000},
                      {QStringLiteral("created_at"), qint64(1'741'083'330'123) + i},
                      {QStringLiteral("pinned"), qint64(0)},
                      {QStringLiteral("is_deleted"), qint64(0)},
                      {QStringLiteral("hlc"), hlc}};
}

// A database already holding kRows notes of this node, half of which the incoming changeset updates.
struct PopulatedDatabase {
    PopulatedDatabase() : crdt(db.handle, SystemClock::instance()) {
        crdt.init(QStringLiteral("local"));
        crdt.transaction([](CrdtExecutor& tx) {
            for (int i = kRows / 2; i < kRows + kRows / 2; ++i) {
                tx.execute(QStringLiteral(
                               "INSERT INTO notes (id, notebook_id, title, preview, position, created_at) "
                               "VALUES (?1, 'nb', 'old', 'old', ?2, 0)"),
                           {QStringLiteral("note-%1").arg(i), double(i)});
            }
        });
    }
    Database db;
    SqlCrdt crdt;
};

CrdtChangeset remoteChangeset() {
    const Hlc remote(SystemClock::instance().nowMs() * 1000, 0, QStringLiteral("remote"));
    CrdtTableRecords table{QStringLiteral("notes"), {}};
    for (int i = 0; i < kRows; ++i) table.records.push_back(noteRecord(i, remote));
    return {std::move(table)};
}

// The fair baseline of a merge: the same rows through one prepared upsert that keeps the newer
// clock, into the same filled table, in one transaction.
void preparedUpsert(sqlite3* db) {
    const QString clock = Hlc(SystemClock::instance().nowMs() * 1000, 0, QStringLiteral("remote")).toString();
    SqliteStatement::execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    {
        SqliteStatement upsert(
            db, QStringLiteral(
                    "INSERT INTO notes (id, notebook_id, title, preview, position, created_at, pinned, "
                    "is_deleted, hlc, node_id, modified) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                    "?10, ?11) ON CONFLICT (id) DO UPDATE SET notebook_id = excluded.notebook_id, "
                    "title = excluded.title, preview = excluded.preview, position = excluded.position, "
                    "created_at = excluded.created_at, pinned = excluded.pinned, "
                    "is_deleted = excluded.is_deleted, hlc = excluded.hlc, node_id = excluded.node_id, "
                    "modified = excluded.modified WHERE excluded.hlc > notes.hlc"));
        for (int i = 0; i < kRows; ++i) {
            upsert.bind({QStringLiteral("note-%1").arg(i), QStringLiteral("nb"),
                         QStringLiteral("Title %1").arg(i),
                         QStringLiteral("A short preview of note %1").arg(i), double(i) * 1000,
                         qint64(1'741'083'330'123) + i, qint64(0), qint64(0), clock, QStringLiteral("remote"),
                         clock});
            upsert.run();
        }
    }
    SqliteStatement::execute(db, QStringLiteral("COMMIT"));
}

using Seconds = std::chrono::duration<double>;

// Each iteration merges into one filled database and runs the baseline on another; "vs_upsert" is
// the merge's throughput over the baseline's, measured in the same run.
void MergeChangeset(benchmark::State& state) {
    double mergeSeconds = 0, upsertSeconds = 0;
    for (auto _ : state) {
        auto target = std::make_unique<PopulatedDatabase>();
        CrdtChangeset changeset = remoteChangeset();
        auto start = std::chrono::steady_clock::now();
        target->crdt.merge(changeset);
        const double merge = Seconds(std::chrono::steady_clock::now() - start).count();
        target.reset();

        auto baseline = std::make_unique<PopulatedDatabase>();
        start = std::chrono::steady_clock::now();
        preparedUpsert(baseline->db.handle);
        upsertSeconds += Seconds(std::chrono::steady_clock::now() - start).count();
        baseline.reset();

        mergeSeconds += merge;
        state.SetIterationTime(merge);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vs_upsert"] = mergeSeconds > 0 ? upsertSeconds / mergeSeconds : 0.0;
}
BENCHMARK(MergeChangeset)->UseManualTime()->Unit(benchmark::kMillisecond);

void PreparedUpsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<PopulatedDatabase>();
        state.ResumeTiming();
        preparedUpsert(target->db.handle);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PreparedUpsert)->Unit(benchmark::kMillisecond);

void FullChangeset(benchmark::State& state) {
    PopulatedDatabase source;
    for (auto _ : state) benchmark::DoNotOptimize(source.crdt.getChangeset());
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FullChangeset)->Unit(benchmark::kMillisecond);

// The baseline: the same rows written by one prepared INSERT in one transaction.
void PlainBatchInsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Database>();
        state.ResumeTiming();
        SqliteStatement::execute(db->handle, QStringLiteral("BEGIN"));
        {
            SqliteStatement insert(
                db->handle, QStringLiteral("INSERT INTO notes (id, notebook_id, title, preview, position, "
                                           "created_at, pinned, is_deleted, hlc, node_id, modified) VALUES "
                                           "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
            const QString clock = QStringLiteral("2025-03-04T10:15:30.123Z-0000-remote");
            for (int i = 0; i < kRows; ++i) {
                insert.bind({QStringLiteral("note-%1").arg(i), QStringLiteral("nb"),
                             QStringLiteral("Title %1").arg(i),
                             QStringLiteral("A short preview of note %1").arg(i), double(i) * 1000,
                             qint64(1'741'083'330'123) + i, qint64(0), qint64(0), clock,
                             QStringLiteral("remote"), clock});
                insert.run();
            }
        }
        SqliteStatement::execute(db->handle, QStringLiteral("COMMIT"));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlainBatchInsert)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
