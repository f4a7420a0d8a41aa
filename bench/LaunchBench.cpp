// The note store's start-up as the boot splash waits for it, from the start of the event loop to the
// store being handed out: the keychain reads, the open (schema check, the replication clock), the
// seeding, the recovery of recordings cut short and the removal of dead placeholder notes. It runs on
// an empty library (as the first start seeds it) and on generated libraries of 2,000, 20,000 and
// 200,000 notes. The splash leaves at the later of its 450 ms minimum and this start-up, so this is
// the part of its wait that can grow with the library. Every iteration starts the empty library as
// well, so "vs_empty" is a ratio measured in one run; flat means at most 1.5 at 200,000 notes.
//
// The same libraries without the index of pending notes show what the index saves, in the same
// run: their whole start-up ("LaunchWithoutPendingIndex", vs_empty), and the removal of dead
// placeholders alone on a newly opened store ("PrunePendingNotes": its time with the index, and
// "vs_unindexed", that time over the time without the index, measured in the same iterations).
//
// The keychain is an in-memory one and the application's folders are private to the run;
// everything else is the program's own start-up. Each library keeps three placeholders of this
// device that a recording cut short filled with words, so the removal always finds pending notes
// and keeps them.
#include <benchmark/benchmark.h>

#include "base/framework/PreferencesStore.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/KeyManager.h"
#include "core/data/database/NodeIdItem.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "doubles/InMemorySecretStore.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "support/AwaitTask.h"
#include "support/GeneratedStores.h"

#include "PrivateAppDataFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace vellis;
using bench::await;
using bench::kKey;
using bench::kLocalNode;

using Seconds = std::chrono::duration<double>;

struct Library {
    QString path;
    std::shared_ptr<PreferencesStore> preferences;  // the daily purge's gate is kept per library
};

// The libraries, built on first use and kept for the run.
class Libraries {
public:
    Libraries() {
        QStandardPaths::setTestModeEnabled(true);
        _appData = std::make_unique<testing::PrivateAppDataFolder>();
        await(_secrets->write(KeyManager::kKeyItem, kKey));
        await(_secrets->write(NodeIdItem::kNodeIdItem, kLocalNode));
    }
    ~Libraries() { _appData.reset(); }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // notes 0: a library the first start makes.
    const Library& get(int notes, bool withPendingIndex) {
        const auto key = std::make_pair(notes, withPendingIndex);
        auto found = _libraries.find(key);
        if (found != _libraries.end()) return found->second;
        const QString name = QStringLiteral("library-%1%2")
                                 .arg(notes)
                                 .arg(QLatin1String(withPendingIndex ? "" : "-unindexed"));
        Library library{_folder.filePath(name + QStringLiteral(".db")),
                        std::make_shared<PreferencesStore>(_folder.filePath(name + QStringLiteral(".ini")))};
        if (notes > 0 && withPendingIndex) generate(library.path, notes);
        if (notes > 0 && !withPendingIndex) withoutPendingIndex(get(notes, true).path, library.path);
        return _libraries.emplace(key, std::move(library)).first->second;
    }

    std::shared_ptr<SecretStore> secrets() const { return _secrets; }

private:
    static void generate(const QString& path, int notes) {
        auto database = await(VellisDatabase::open(kKey, kLocalNode, path));
        database->runBlocking([notes](SqlCrdt& crdt) {
            bench::fillStore(crdt, notes);
            crdt.execute(QStringLiteral("UPDATE notes SET pending = 1, raw_transcript = 'cut short' "
                                        "WHERE id IN (?1, ?2, ?3)"),
                         {bench::noteId(2), bench::noteId(4), bench::noteId(8)});
        });
        database.reset();  // closes the connection, folding the write-ahead log into the file
    }

    // A copy as the version before the index left it.
    static void withoutPendingIndex(const QString& source, const QString& path) {
        QFile::copy(source, path);
        auto database = await(VellisDatabase::open(kKey, kLocalNode, path));
        database->runBlocking([](SqlCrdt& crdt) {
            SqliteStatement::execute(crdt.db(), QStringLiteral("DROP INDEX idx_notes_pending"));
        });
        database.reset();
    }

    std::unique_ptr<testing::PrivateAppDataFolder> _appData;
    std::shared_ptr<InMemorySecretStore> _secrets = std::make_shared<InMemorySecretStore>();
    QTemporaryDir _folder;
    std::map<std::pair<int, bool>, Library> _libraries;
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "LaunchBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

Libraries& libraries() {
    application();
    static Libraries instance;
    return instance;
}

// One start in a container of its own, timed from the first read of the store to its value. Closing
// lets the daily tombstone purge finish and record its day, as the program's next start finds it.
double launch(const Library& library) {
    ProviderContainer container;
    container.overrideWith(secretStoreProvider, libraries().secrets());
    container.overrideWith(preferencesStoreProvider, library.preferences);
    container.overrideWith(dbPathProvider,
                           std::function<QCoro::Task<QString>(Ref&)>(
                               [path = library.path](Ref&) -> QCoro::Task<QString> { co_return path; }));
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(await(container.future(noteStoreProvider)).get());
    const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
    container.close();
    QCoreApplication::processEvents();
    return seconds;
}

// The removal of dead placeholders on a store just opened, as the start-up finds it.
double prune(const Library& library) {
    auto database = await(VellisDatabase::open(kKey, kLocalNode, library.path));
    NoteRepositories repositories(*database);
    const auto start = std::chrono::steady_clock::now();
    await([](SyncHousekeeping* housekeeping) -> QCoro::Task<bool> {
        co_await housekeeping->pruneDeadPendingNotes();
        co_return true;
    }(repositories.housekeeping.get()));
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// Times `measured` in every iteration and `reference` right after it; the benchmark's time is the
// measured side's, the counter the ratio of the two totals. One untimed round first makes what the
// run needs (the empty library is seeded, each library's daily purge runs once).
void timedAgainst(benchmark::State& state, const std::function<double()>& measured,
                  const std::function<double()>& reference, const char* counter) {
    measured();
    reference();
    double measuredSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const double seconds = measured();
        measuredSeconds += seconds;
        referenceSeconds += reference();
        state.SetIterationTime(seconds);
    }
    if (referenceSeconds > 0) state.counters[counter] = measuredSeconds / referenceSeconds;
}

void launchAgainstEmpty(benchmark::State& state, bool withPendingIndex) {
    const Library& library = libraries().get(int(state.range(0)), withPendingIndex);
    const Library& empty = libraries().get(0, true);
    timedAgainst(state, [&] { return launch(library); }, [&] { return launch(empty); }, "vs_empty");
}

void Launch(benchmark::State& state) {
    launchAgainstEmpty(state, true);
}

void LaunchWithoutPendingIndex(benchmark::State& state) {
    launchAgainstEmpty(state, false);
}

void PrunePendingNotes(benchmark::State& state) {
    const Library& indexed = libraries().get(int(state.range(0)), true);
    const Library& unindexed = libraries().get(int(state.range(0)), false);
    timedAgainst(state, [&] { return prune(indexed); }, [&] { return prune(unindexed); }, "vs_unindexed");
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(2'000)->Arg(20'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Launch)->Apply(sizes);
BENCHMARK(LaunchWithoutPendingIndex)->Apply(sizes);
// Each iteration opens both stores untimed, which costs far more than the indexed removal it times:
// a fixed count keeps the run from opening them tens of thousands of times to gather its minimum time.
BENCHMARK(PrunePendingNotes)->Apply(sizes)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
