// A pull of 10,000 note rows in 100 sync-log items from the loopback account service (fetch, open,
// merge in batches, full-text rebuild, cursor), against a direct merge of the same rows in the same
// run. Read "pull_over_merge" as the cost of sync around the merge; absolute times vary by machine.
#include <benchmark/benchmark.h>

#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "core/sync/SyncApi.h"
#include "core/sync/codec/ChangesetCodec.h"
#include "core/sync/codec/SealedPayloads.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "core/sync/engine/SyncService.h"
#include "fakes/account_service/LoopbackAccountService.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace vellis;

constexpr int kItems = 100;
constexpr int kRowsPerItem = 100;
const QString kEmail = QStringLiteral("bench@example.com");
const QString kRemote = QStringLiteral("node-remote");

void ensureApplication() {
    static int argc = 1;
    static char name[] = "SyncPullBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

class Watermarks final : public SyncWatermarks {
public:
    qint64 lastPulledCursor() const override { return pulled; }
    void setLastPulledCursor(qint64 cursor) override { pulled = cursor; }
    qint64 lastPushCursor() const override { return 0; }
    void setLastPushCursor(qint64) override {}
    std::optional<Hlc> lastPushedHlc() const override { return std::nullopt; }
    void setLastPushedHlc(const Hlc&) override {}
    qint64 pulled = 0;
};

CrdtChangeset noteItem(int item) {
    const Hlc clock(QDateTime::currentMSecsSinceEpoch() * 1000, 0, kRemote);
    CrdtTableRecords notes{QStringLiteral("notes"), {}};
    for (int i = item * kRowsPerItem; i < (item + 1) * kRowsPerItem; ++i) {
        notes.records.push_back(
            CrdtRecord{{QStringLiteral("id"), QStringLiteral("note-%1").arg(i)},
                       {QStringLiteral("notebook_id"), QStringLiteral("nb")},
                       {QStringLiteral("title"), QStringLiteral("Heron count %1").arg(i)},
                       {QStringLiteral("preview"), QStringLiteral("seven herons by the weir")},
                       {QStringLiteral("summary"), QStringLiteral("none")},
                       {QStringLiteral("style"), QStringLiteral("outline")},
                       {QStringLiteral("position"), double(i) * 1000},
                       {QStringLiteral("created_at"), qint64(1'741'083'330'123) + i},
                       {QStringLiteral("is_deleted"), qint64(0)},
                       {QStringLiteral("hlc"), clock},
                       {QStringLiteral("node_id"), kRemote},
                       {QStringLiteral("modified"), clock}});
    }
    return {notes};
}

// The pull's count, or -1 after printing why it failed (the awaiting helper passes no exceptions).
QCoro::Task<int> pullOrReport(SyncService& engine) {
    try {
        co_return co_await engine.pull();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pull failed: %s\n", error.what());
    }
    co_return -1;
}

struct Device {
    Device()
        : database(
              bench::await(VellisDatabase::open(QStringLiteral("bench-key"), QStringLiteral("node-local"),
                                                folder.filePath(QStringLiteral("vellis.db"))))),
          repositories(*database) {}
    QTemporaryDir folder;
    std::unique_ptr<VellisDatabase> database;
    NoteRepositories repositories;
};

void PullVersusDirectMerge(benchmark::State& state) {
    ensureApplication();
    testing::LoopbackAccountService service;
    SyncApi signUp(service.baseAddress());
    bench::await([&]() -> QCoro::Task<int> {
        co_await signUp.startEmailVerification(kEmail);
        co_return 0;
    }());
    const QString token =
        bench::await(
            signUp.registerAccount({kEmail, QStringLiteral("auth"), QStringLiteral("{}"),
                                    QStringLiteral("dek"), QStringLiteral("dek-r"), QStringLiteral("rh"),
                                    QString::fromLatin1(testing::AccountBook::emailCode)}))
            .token;
    const SecretBytes dataKey = SyncCrypto::randomKey();
    const SecretBytes syncKey = SyncCrypto::deriveSek(dataKey);
    // The direct merge gets the rows as a pull hands them to the merge: decoded from the payload,
    // so "modified" is text and only "hlc" a clock.
    std::vector<CrdtChangeset> decoded;
    for (int item = 0; item < kItems; ++item) {
        const CrdtChangeset rows = noteItem(item);
        service.syncLog().append(kEmail, kRemote, SealedPayloads::sealChangeset(syncKey, rows));
        decoded.push_back(ChangesetCodec::decode(ChangesetCodec::encode(rows)));
    }
    const CrdtChangeset all = SyncService::combineChangesets(decoded);

    double pullSeconds = 0;
    double mergeSeconds = 0;
    for (auto _ : state) {
        Device pulling;
        Watermarks watermarks;
        auto api = std::make_shared<SyncApi>(service.baseAddress());
        SyncService engine(
            *pulling.database, *pulling.repositories.housekeeping, watermarks,
            [token]() -> QCoro::Task<QString> { co_return QString(token); }, dataKey,
            SyncServiceOptions{api});
        QElapsedTimer timer;
        timer.start();
        const int applied = bench::await(pullOrReport(engine));
        const double pulled = double(timer.nsecsElapsed()) / 1e9;
        pullSeconds += pulled;
        state.SetIterationTime(pulled);
        if (applied != kItems || watermarks.pulled != kItems)
            state.SkipWithError("the pull did not land every item");

        Device merging;
        timer.restart();
        bench::await(merging.database->run([rows = CrdtChangeset(all)](SqlCrdt& crdt) mutable {
            crdt.merge(rows);
            return 0;
        }));
        mergeSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["pull_ms"] = pullSeconds * 1000 / double(state.iterations());
    state.counters["merge_ms"] = mergeSeconds * 1000 / double(state.iterations());
    state.counters["pull_over_merge"] = pullSeconds / mergeSeconds;
}
BENCHMARK(PullVersusDirectMerge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
