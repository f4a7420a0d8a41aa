// Merge and changeset throughput of the replication layer, against a plain SQLite batch insert of
// the same rows in the same run. Read the rows/s counters as ratios; absolute times vary by machine.
#include <benchmark/benchmark.h>

#include "core/framework/Clock.h"
#include "replication/CrdtTableExecutor.h"
#include "replication/SqlCrdt.h"
#include "core/data/sqlite/SqliteStatement.h"

#include <sqlcipher/sqlite3.h>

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

void MergeChangeset(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<PopulatedDatabase>();
        const Hlc remote(SystemClock::instance().nowMs() * 1000, 0, QStringLiteral("remote"));
        CrdtTableRecords table{QStringLiteral("notes"), {}};
        for (int i = 0; i < kRows; ++i) table.records.push_back(noteRecord(i, remote));
        CrdtChangeset changeset{std::move(table)};
        state.ResumeTiming();
        target->crdt.merge(changeset);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MergeChangeset)->Unit(benchmark::kMillisecond);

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
