// The note store as a library grows: opening it, the first page of the all-notes list, a notebook's
// first page, the notes list model's first load, the count of notes and a common-word search, over 2,000,
// 20,000 and 200,000 notes in the encrypted store. Every iteration times the same operation on the 2,000-note
// store as well, so the "vs_2k" counter is a ratio measured in one run; opening the 2,000-note store is also
// timed next to a plain, unencrypted SQLite open of the same schema and rows ("vs_plain").
//
// The stores are generated once per run in a temporary folder (support/GeneratedStores.h).
#include <benchmark/benchmark.h>

#include "base/framework/Clock.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "features/notes/models/NoteListModel.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "replication/SqlCrdt.h"
#include "support/AwaitTask.h"
#include "support/GeneratedStores.h"
#include "support/NoteText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace vellis;
using bench::await;
using bench::fillStore;
using bench::kKey;
using bench::kLocalNode;
using bench::notebookId;
using bench::TextGenerator;

constexpr int kSmall = 2'000;
constexpr int kPageSize = 50;

const QString kPageNotebook = notebookId(3);

// The application's first screen: what the repository offers for the top of a list.
QCoro::Task<QList<Note>> firstListPage(NoteRepository& repository) {
    return repository.getAllNotesPage(false, NoteSort::dateCreated, 0, kPageSize);
}

QCoro::Task<QList<Note>> notebookPage(NoteRepository& repository) {
    return repository.getNotesInNotebookPage(kPageNotebook, false, NoteSort::dateCreated, 0, kPageSize);
}

struct OpenStore {
    std::unique_ptr<VellisDatabase> database;
    NoteRepositories repositories;
};

// The generated stores, built on first use and kept for the run.
class Stores {
public:
    Stores() {
        static int argc = 1;
        static char name[] = "NoteStoreScaleBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) _app = std::make_unique<QCoreApplication>(argc, argv);
        commonWord = TextGenerator().word(0);
    }
    ~Stores() { _open.clear(); }

    QString path(int notes) {
        const QString file = _folder.filePath(QStringLiteral("store-%1.db").arg(notes));
        if (!_built.contains(notes)) {
            auto database = await(VellisDatabase::open(kKey, kLocalNode, file));
            database->runBlocking([notes](SqlCrdt& crdt) { fillStore(crdt, notes); });
            if (notes == kSmall) exportPlain(*database);
            database.reset();  // closes the connection
            _built[notes] = true;
        }
        return file;
    }
    QString plainPath() {
        path(kSmall);
        return _folder.filePath(QStringLiteral("plain-%1.db").arg(kSmall));
    }

    // An open store whose connection stays warm between iterations.
    NoteRepositories& repositories(int notes) {
        OpenStore& store = _open[notes];
        if (!store.database) {
            store.database = await(VellisDatabase::open(kKey, kLocalNode, path(notes)));
            store.repositories = NoteRepositories(*store.database);
        }
        return store.repositories;
    }

    // An open store as the lists read it, with its table-change feed.
    std::shared_ptr<OpenNoteStore> noteStore(int notes) {
        std::shared_ptr<OpenNoteStore>& store = _noteStores[notes];
        if (!store) {
            store = std::make_shared<OpenNoteStore>();
            store->db = await(VellisDatabase::open(kKey, kLocalNode, path(notes)));
            store->repositories = NoteRepositories(*store->db);
            store->changes = std::make_unique<TableChanges>(*store->db);
        }
        return store;
    }

    QString commonWord;

private:
    // The same schema and rows in an unencrypted file.
    void exportPlain(VellisDatabase& database) {
        const QString plain = _folder.filePath(QStringLiteral("plain-%1.db").arg(kSmall));
        database.runBlocking([&](SqlCrdt& crdt) {
            SqliteStatement::execute(crdt.db(), QStringLiteral("ATTACH DATABASE ?1 AS plain KEY ''"),
                                     {plain});
            SqliteStatement::query(crdt.db(), QStringLiteral("SELECT sqlcipher_export('plain')"));
            SqliteStatement::execute(crdt.db(), QStringLiteral("DETACH DATABASE plain"));
        });
    }

    std::unique_ptr<QCoreApplication> _app;
    QTemporaryDir _folder;
    std::map<int, bool> _built;
    std::map<int, OpenStore> _open;
    std::map<int, std::shared_ptr<OpenNoteStore>> _noteStores;
};

Stores& stores() {
    static Stores instance;
    return instance;
}

// What an operation leaves open, closed after its timing.
using Leftover = std::shared_ptr<void>;
using Operation = std::function<Leftover()>;

// The store's own open: connection, schema check and the replication layer's start.
Leftover openEncrypted(int notes) {
    const QString path = stores().path(notes);
    return Leftover(await(VellisDatabase::open(kKey, kLocalNode, path)));
}

// The same start-up work on a plain SQLite file: open, journal settings, schema version, newest clock.
Leftover openPlain() {
    const QString path = stores().plainPath();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Leftover closer(db, [](void* handle) { sqlite3_close_v2(static_cast<sqlite3*>(handle)); });
    sqlite3_busy_timeout(db, 5000);
    SqliteStatement::query(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    SqliteStatement::execute(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    SqliteStatement::query(db, QStringLiteral("PRAGMA user_version"));
    auto crdt = std::make_shared<SqlCrdt>(db, SystemClock::instance());
    crdt->init(kLocalNode);
    return Leftover(new std::pair<Leftover, std::shared_ptr<SqlCrdt>>(closer, crdt), [](void* both) {
        delete static_cast<std::pair<Leftover, std::shared_ptr<SqlCrdt>>*>(both);
    });
}

using Seconds = std::chrono::duration<double>;

double timeOf(const Operation& run) {
    const auto start = std::chrono::steady_clock::now();
    Leftover leftover = run();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
    leftover.reset();
    return seconds;
}

// Times `measured` in every iteration and `reference` right after it; the benchmark's time is the
// measured side's, the counter the ratio of the two totals.
void timedAgainst(benchmark::State& state, const Operation& measured, const Operation& reference,
                  const char* counter) {
    timeOf(measured);  // builds what the run needs and warms the path outside the timing
    if (reference) timeOf(reference);
    double measuredSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const double seconds = timeOf(measured);
        measuredSeconds += seconds;
        if (reference) referenceSeconds += timeOf(reference);
        state.SetIterationTime(seconds);
    }
    if (reference && referenceSeconds > 0) state.counters[counter] = measuredSeconds / referenceSeconds;
}

// An operation on the store of state.range(0) notes, timed against the same on the 2,000-note store.
void againstSmall(benchmark::State& state, const std::function<Leftover(int)>& operation) {
    const int notes = int(state.range(0));
    const Operation small = [&] { return operation(kSmall); };
    timedAgainst(state, [&] { return operation(notes); }, notes == kSmall ? Operation() : small, "vs_2k");
}

// A read on a store that stays open between iterations.
std::function<Leftover(int)> warm(std::function<void(NoteRepositories&)> read) {
    return [read = std::move(read)](int notes) {
        read(stores().repositories(notes));
        return Leftover();
    };
}

void Open(benchmark::State& state) {
    if (state.range(0) == kSmall) {
        timedAgainst(state, [] { return openEncrypted(kSmall); }, openPlain, "vs_plain");
    } else {
        againstSmall(state, openEncrypted);
    }
}

void OpenAndFirstPage(benchmark::State& state) {
    againstSmall(state, [](int notes) {
        Leftover database = openEncrypted(notes);
        NoteRepositories repositories(*static_cast<VellisDatabase*>(database.get()));
        benchmark::DoNotOptimize(await(firstListPage(*repositories.notes)).size());
        return database;
    });
}

void FirstPage(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepositories& repositories) {
                     benchmark::DoNotOptimize(await(firstListPage(*repositories.notes)).size());
                 }));
}

void NotebookPage(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepositories& repositories) {
                     benchmark::DoNotOptimize(await(notebookPage(*repositories.notes)).size());
                 }));
}

// The all-notes list as the window opens it: the model made, its first page read and in place.
void ListModelFirstLoad(benchmark::State& state) {
    againstSmall(state, [](int notes) {
        NoteListModel model(stores().noteStore(notes), NoteListModel::allNotes);
        QEventLoop loop;
        QObject::connect(&model, &StoreListModel::loaded, &loop, &QEventLoop::quit);
        if (model.isLoading()) loop.exec();
        benchmark::DoNotOptimize(model.rowCount());
        return Leftover();
    });
}

void CountNotes(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepositories& repositories) {
                     benchmark::DoNotOptimize(await(repositories.notes->getAllNotesCount()));
                 }));
}

void SearchCommonWord(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepositories& repositories) {
                     benchmark::DoNotOptimize(await(repositories.search->search(stores().commonWord)).size());
                 }));
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(kSmall)->Arg(20'000)->Arg(200'000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Opening first, before the warm benchmarks keep connections open.
BENCHMARK(Open)->Apply(sizes);
BENCHMARK(OpenAndFirstPage)->Apply(sizes);
BENCHMARK(FirstPage)->Apply(sizes);
BENCHMARK(NotebookPage)->Apply(sizes);
BENCHMARK(ListModelFirstLoad)->Apply(sizes);
BENCHMARK(CountNotes)->Apply(sizes);
BENCHMARK(SearchCommonWord)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
