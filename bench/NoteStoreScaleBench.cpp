// The note store as a library grows: opening it, the first page of the all-notes list, a notebook's
// first page, the notes list model's first load, the count of notes and a common-word search, over 2,000,
// 20,000 and 200,000 notes in the encrypted store. Every iteration times the same operation on the 2,000-note
// store as well, so the "vs_2k" counter is a ratio measured in one run; opening the 2,000-note store is also
// timed next to a plain, unencrypted SQLite open of the same schema and rows ("vs_plain").
//
// The stores are generated once per run in a temporary folder, through the replication layer:
// one transaction of bulk inserts, then changesets of two other devices merged in.
#include <benchmark/benchmark.h>

#include "base/framework/Clock.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepository.h"
#include "features/notes/models/NoteListModel.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "replication/SqlCrdt.h"
#include "support/AwaitTask.h"
#include "support/NoteText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace vellis;
using bench::await;
using bench::TextGenerator;

constexpr int kSmall = 2'000;
constexpr int kNotebooks = 10;
constexpr int kFoldersPerNotebook = 3;
constexpr int kChunk = 5'000;
constexpr int kPageSize = 50;
constexpr qint64 kFirstCreatedMs = 1'600'000'000'000;

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kLocalNode = QStringLiteral("4b0d6a8e-3f51-4c1e-9d2a-7e6f5a4b3c21");

// Ids shaped as the application's own (36-character UUIDs), so rows and indexes have their size.
QString uuid(char kind, int first, int second = 0) {
    return QStringLiteral("%1-%2-4000-%3000-000000000000")
        .arg(first, 8, 16, QLatin1Char('0'))
        .arg(second, 4, 16, QLatin1Char('0'))
        .arg(QLatin1Char(kind));
}

QString notebookId(int notebook) {
    return uuid('9', notebook);
}

QString folderId(int notebook, int folder) {
    return uuid('a', notebook, folder + 1);
}

QString noteId(int i) {
    return uuid('8', i);
}

const QString kPageNotebook = notebookId(3);

QString notebookOf(int i) {
    return notebookId(i % kNotebooks);
}

// A third of the notes sit in folders; one notebook and one folder are in the trash.
nlohmann::json folderOf(int i) {
    if (i % 3 != 0) return nullptr;
    return folderId(i % kNotebooks, (i / kNotebooks) % kFoldersPerNotebook).toStdString();
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString jsonText(const nlohmann::json& value) {
    return QString::fromStdString(value.dump());
}

struct GeneratedNote {
    QString id;
    QString title;
    QStringList blocks;
    qint64 createdMs;
    qint64 updatedMs;
};

GeneratedNote generateNote(TextGenerator& text, const QString& id, int i) {
    GeneratedNote note{id, text.sentence(2, 7), {}, kFirstCreatedMs + qint64(i) * 60'000, 0};
    for (int b = 0; b < 3; ++b) note.blocks << text.sentence(6, 30);
    note.updatedMs = note.createdMs + text.between(0, 90) * 86'400'000LL;
    return note;
}

void insertChunk(CrdtExecutor& tx, TextGenerator& text, int first, int last) {
    nlohmann::json notes = nlohmann::json::array(), blocks = nlohmann::json::array(),
                   versions = nlohmann::json::array();
    for (int i = first; i < last; ++i) {
        const GeneratedNote note = generateNote(text, noteId(i), i);
        const nlohmann::json trashedAt =
            i % 50 == 0 ? nlohmann::json(note.createdMs + 1) : nlohmann::json(nullptr);
        notes.push_back({utf8(note.id), utf8(notebookOf(i)), folderOf(i), utf8(note.title),
                         utf8(note.blocks.front().left(120)), 1000.0 * (i + 1), note.createdMs,
                         note.updatedMs, i % 97 == 0 ? 1 : 0, trashedAt});
        for (int b = 0; b < note.blocks.size(); ++b) {
            blocks.push_back(
                {utf8(uuid('b', i, b)), utf8(note.id), 1000.0 * (b + 1), utf8(note.blocks.at(b))});
        }
        if (i % 10 == 0) {
            versions.push_back({utf8(uuid('c', i)), utf8(note.id), note.createdMs, utf8(note.title),
                                utf8(note.blocks.join(QLatin1Char('\n')))});
        }
    }
    tx.execute(
        QStringLiteral(
            "INSERT INTO notes (id, notebook_id, folder_id, title, preview, summary, style, position, "
            "created_at, updated_at, pinned, deleted_at) "
            "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
            "json_extract(value, '$[3]'), json_extract(value, '$[4]'), '', 'outline', "
            "json_extract(value, '$[5]'), json_extract(value, '$[6]'), json_extract(value, '$[7]'), "
            "json_extract(value, '$[8]'), json_extract(value, '$[9]') FROM json_each(?1)"),
        {jsonText(notes)});
    tx.execute(QStringLiteral("INSERT INTO note_blocks (id, note_id, position, type, text, indent) "
                              "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
                              "json_extract(value, '$[2]'), 'paragraph', json_extract(value, '$[3]'), 0 "
                              "FROM json_each(?1)"),
               {jsonText(blocks)});
    tx.execute(
        QStringLiteral("INSERT INTO note_versions (id, note_id, created_at, title, style, summary, blocks) "
                       "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
                       "json_extract(value, '$[2]'), json_extract(value, '$[3]'), 'outline', '', "
                       "json_extract(value, '$[4]') FROM json_each(?1)"),
        {jsonText(versions)});
}

// Notes written on another device, as a sync would bring them.
CrdtChangeset remoteNotes(TextGenerator& text, int device, const QString& node, int count, int offset) {
    const Hlc clock(SystemClock::instance().nowMs() * 1000, 0, node);
    CrdtTableRecords table{QStringLiteral("notes"), {}};
    for (int n = 0; n < count; ++n) {
        const int i = offset + n;
        const GeneratedNote note = generateNote(text, uuid('d', n, device), i);
        table.records.push_back(CrdtRecord{{QStringLiteral("id"), note.id},
                                           {QStringLiteral("notebook_id"), notebookOf(i)},
                                           {QStringLiteral("title"), note.title},
                                           {QStringLiteral("preview"), note.blocks.front().left(120)},
                                           {QStringLiteral("summary"), QString()},
                                           {QStringLiteral("style"), QStringLiteral("outline")},
                                           {QStringLiteral("position"), 1000.0 * (i + 1)},
                                           {QStringLiteral("created_at"), note.createdMs},
                                           {QStringLiteral("updated_at"), note.updatedMs},
                                           {QStringLiteral("pinned"), qint64(0)},
                                           {QStringLiteral("pending"), qint64(0)},
                                           {QStringLiteral("is_deleted"), qint64(0)},
                                           {QStringLiteral("hlc"), clock}});
    }
    return {std::move(table)};
}

void fillStore(SqlCrdt& crdt, int noteCount) {
    TextGenerator text;
    const int local = noteCount - noteCount / 10;
    crdt.transaction([&](CrdtExecutor& tx) {
        for (int nb = 0; nb < kNotebooks; ++nb) {
            tx.execute(
                QStringLiteral("INSERT INTO notebooks (id, name, position, created_at, deleted_at) "
                               "VALUES (?1, ?1, ?2, 0, ?3)"),
                {notebookId(nb), 1000.0 * (nb + 1), nb == kNotebooks - 1 ? SqlValue(qint64(1)) : SqlValue()});
            for (int f = 0; f < kFoldersPerNotebook; ++f) {
                tx.execute(QStringLiteral("INSERT INTO folders (id, notebook_id, name, position, deleted_at) "
                                          "VALUES (?1, ?2, ?1, ?3, ?4)"),
                           {folderId(nb, f), notebookId(nb), 1000.0 * (f + 1),
                            nb == 5 && f == 2 ? SqlValue(qint64(1)) : SqlValue()});
            }
        }
        for (int first = 0; first < local; first += kChunk) {
            insertChunk(tx, text, first, std::min(first + kChunk, local));
        }
        nlohmann::json gone = nlohmann::json::array();
        for (int i = 1; i < local; i += 500) gone.push_back(utf8(noteId(i)));
        tx.execute(QStringLiteral("DELETE FROM notes WHERE id IN (SELECT value FROM json_each(?1))"),
                   {jsonText(gone)});
    });
    for (int device = 0; device < 2; ++device) {
        CrdtChangeset changeset =
            remoteNotes(text, device, QStringLiteral("9c2e7f10-5a3b-4d6c-8e1f-0a2b3c4d5e6%1").arg(device),
                        (noteCount - local) / 2, local + device * (noteCount - local) / 2);
        crdt.merge(changeset);
    }
    crdt.transaction([](CrdtExecutor& tx) {
        tx.executeRaw(QStringLiteral("DELETE FROM notes_fts"));
        tx.executeRaw(QStringLiteral(
            "INSERT INTO notes_fts (rowid, note_id, title, body) "
            "SELECT n.rowid, n.id, n.title, "
            "COALESCE((SELECT group_concat(b.text, char(10) ORDER BY b.position) FROM note_blocks b "
            "WHERE b.note_id = n.id AND b.is_deleted = 0), '') FROM notes n WHERE n.is_deleted = 0"));
    });
}

// The application's first screen: what the repository offers for the top of a list.
QCoro::Task<QList<Note>> firstListPage(NoteRepository& repository) {
    return repository.getAllNotesPage(false, NoteSort::dateCreated, 0, kPageSize);
}

QCoro::Task<QList<Note>> notebookPage(NoteRepository& repository) {
    return repository.getNotesInNotebookPage(kPageNotebook, false, NoteSort::dateCreated, 0, kPageSize);
}

struct OpenStore {
    std::unique_ptr<VellisDatabase> database;
    std::unique_ptr<NoteRepository> repository;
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
    NoteRepository& repository(int notes) {
        OpenStore& store = _open[notes];
        if (!store.database) {
            store.database = await(VellisDatabase::open(kKey, kLocalNode, path(notes)));
            store.repository = std::make_unique<NoteRepository>(*store.database);
        }
        return *store.repository;
    }

    // An open store as the lists read it, with its table-change feed.
    std::shared_ptr<OpenNoteStore> noteStore(int notes) {
        std::shared_ptr<OpenNoteStore>& store = _noteStores[notes];
        if (!store) {
            store = std::make_shared<OpenNoteStore>();
            store->db = await(VellisDatabase::open(kKey, kLocalNode, path(notes)));
            store->repository = std::make_unique<NoteRepository>(*store->db);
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
std::function<Leftover(int)> warm(std::function<void(NoteRepository&)> read) {
    return [read = std::move(read)](int notes) {
        read(stores().repository(notes));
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
        NoteRepository repository(*static_cast<VellisDatabase*>(database.get()));
        benchmark::DoNotOptimize(await(firstListPage(repository)).size());
        return database;
    });
}

void FirstPage(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepository& repository) {
                     benchmark::DoNotOptimize(await(firstListPage(repository)).size());
                 }));
}

void NotebookPage(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepository& repository) {
                     benchmark::DoNotOptimize(await(notebookPage(repository)).size());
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
    againstSmall(state, warm([](NoteRepository& repository) {
                     benchmark::DoNotOptimize(await(repository.getAllNotesCount()));
                 }));
}

void SearchCommonWord(benchmark::State& state) {
    againstSmall(state, warm([](NoteRepository& repository) {
                     benchmark::DoNotOptimize(await(repository.search(stores().commonWord)).size());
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
