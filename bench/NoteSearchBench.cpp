// Search and sorted list reads of the note repository over 20,000 notes in the encrypted database,
// each timed next to the same statements on a plain, unencrypted SQLite file with the same schema
// and rows, in the same process. Read the "ratio" counter (encrypted repository / plain SQLite);
// the encrypted side also includes the hop to the database thread and back. Both connections have
// the note store's settings (WAL and its page cache), so the ratio is not flattered by a cache that
// only one side has.
#include <benchmark/benchmark.h>

#include "base/framework/Clock.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/NoteSchema.h"
#include "core/data/database/SqliteConnection.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/FtsQuery.h"
#include "core/data/notes/NoteRepositories.h"
#include "core/data/notes/NoteRows.h"
#include "replication/SqlCrdt.h"
#include "support/AwaitTask.h"
#include "support/NoteText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace {

using namespace vellis;

constexpr int kNotes = 20'000;
constexpr int kNotebooks = 10;

using vellis::bench::await;
using vellis::bench::TextGenerator;

// Writes the same notes into a database through its replication layer, in one transaction.
void fill(SqlCrdt& crdt) {
    TextGenerator text;
    crdt.transaction([&](CrdtExecutor& tx) {
        for (int nb = 0; nb < kNotebooks; ++nb) {
            tx.execute(QStringLiteral(
                           "INSERT INTO notebooks (id, name, position, created_at) VALUES (?1, ?1, ?2, 0)"),
                       {QStringLiteral("nb-%1").arg(nb), 1000.0 * (nb + 1)});
        }
        for (int i = 0; i < kNotes; ++i) {
            const QString id = QStringLiteral("note-%1").arg(i);
            const QString title = text.sentence(2, 7);
            QStringList body;
            const int blockCount = text.between(4, 20);
            for (int b = 0; b < blockCount; ++b) {
                const QString blockText = text.sentence(6, 30);
                body << blockText;
                tx.execute(
                    QStringLiteral("INSERT INTO note_blocks (id, note_id, position, type, text, indent) "
                                   "VALUES (?1, ?2, ?3, 'paragraph', ?4, 0)"),
                    {QStringLiteral("%1-b%2").arg(id).arg(b), id, 1000.0 * (b + 1), blockText});
            }
            const qint64 created = 1'700'000'000'000 + qint64(i) * 60'000;
            tx.execute(QStringLiteral(
                           "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                           "created_at, updated_at, pinned) "
                           "VALUES (?1, ?2, ?3, ?4, '', 'outline', ?5, ?6, ?7, ?8)"),
                       {id, QStringLiteral("nb-%1").arg(i % kNotebooks), title, body.front().left(120),
                        1000.0 * (i + 1), created, created + text.between(0, 90) * 86'400'000LL,
                        qint64(i % 97 == 0 ? 1 : 0)});
            const qint64 rowid =
                crdt.query(QStringLiteral("SELECT rowid AS r FROM notes WHERE id = ?1"), {id})
                    .front()
                    .integer("r");
            tx.executeRaw(
                QStringLiteral("INSERT INTO notes_fts (rowid, note_id, title, body) VALUES (?1, ?2, ?3, ?4)"),
                {rowid, id, title, body.join(QLatin1Char('\n'))});
        }
    });
}

// Both databases, built once for the whole run.
struct Databases {
    Databases() {
        static int argc = 1;
        static char name[] = "NoteSearchBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

        encrypted = await(VellisDatabase::open(
            QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"),
            QUuid::createUuid().toString(QUuid::WithoutBraces),
            folder.filePath(QStringLiteral("vellis.db"))));
        encrypted->runBlocking([](SqlCrdt& crdt) { fill(crdt); });
        repositories = NoteRepositories(*encrypted);

        sqlite3_open(folder.filePath(QStringLiteral("plain.db")).toUtf8().constData(), &plain);
        SqliteStatement::query(plain, QStringLiteral("PRAGMA journal_mode = WAL"));
        SqliteStatement::execute(
            plain, QStringLiteral("PRAGMA cache_size = %1").arg(SqliteConnection::kCacheSizePragma));
        SqliteStatement::execute(plain, QStringLiteral("BEGIN"));
        NoteSchema::create(plain);
        SqliteStatement::execute(plain, QStringLiteral("COMMIT"));
        plainCrdt = std::make_unique<SqlCrdt>(plain, SystemClock::instance());
        plainCrdt->init(QUuid::createUuid().toString(QUuid::WithoutBraces));
        fill(*plainCrdt);

        TextGenerator words;
        commonWord = words.word(0);
        rareWord = words.word(TextGenerator::kVocabulary / 2);
    }
    ~Databases() {
        repositories = {};
        plainCrdt.reset();
        sqlite3_close_v2(plain);
        encrypted.reset();  // closes the connection
    }

    // The plain side: the repository's own statement and row building, on the plain connection.
    QList<Note> plainList(const QString& sql, const std::vector<SqlValue>& args) {
        return noterows::buildListNotes(SqliteStatement::query(plain, sql, args),
                                        QDateTime::currentDateTime());
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir folder;
    std::unique_ptr<VellisDatabase> encrypted;
    NoteRepositories repositories;
    sqlite3* plain = nullptr;
    std::unique_ptr<SqlCrdt> plainCrdt;
    QString commonWord;
    QString rareWord;
};

Databases& databases() {
    static Databases instance;
    return instance;
}

// Times both sides in every iteration; the benchmark's time is the encrypted side's.
void compare(benchmark::State& state, const std::function<QList<Note>()>& encrypted,
             const std::function<QList<Note>()>& plain) {
    using Clock = std::chrono::steady_clock;
    double encryptedSeconds = 0, plainSeconds = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QList<Note> a = encrypted();
        const auto middle = Clock::now();
        const QList<Note> b = plain();
        const auto end = Clock::now();
        benchmark::DoNotOptimize(a.size() + b.size());
        if (a.size() != b.size()) state.SkipWithError("the two databases answered differently");
        rows = a.size();
        const double encryptedTime = std::chrono::duration<double>(middle - start).count();
        encryptedSeconds += encryptedTime;
        plainSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(encryptedTime);
    }
    state.counters["rows"] = double(rows);
    state.counters["plain_ms"] = 1000.0 * plainSeconds / double(state.iterations());
    state.counters["ratio"] = plainSeconds > 0 ? encryptedSeconds / plainSeconds : 0.0;
}

void searchBench(benchmark::State& state, const QString& query) {
    Databases& db = databases();
    const QString sql = QStringLiteral(
                            "SELECT %1 FROM notes_fts JOIN notes ON notes.id = notes_fts.note_id "
                            "WHERE notes_fts MATCH ?1 AND %2 ORDER BY notes_fts.rank LIMIT 100")
                            .arg(noterows::kListColumns, noterows::kVisible);
    const QString match = *ftsMatchExpression(query);
    compare(
        state, [&] { return await(db.repositories.search->search(query)); },
        [&] { return db.plainList(sql, {match}); });
}

void SearchCommonWord(benchmark::State& state) {
    searchBench(state, databases().commonWord);
}
BENCHMARK(SearchCommonWord)->UseManualTime()->Unit(benchmark::kMillisecond);

void SearchRareWord(benchmark::State& state) {
    searchBench(state, databases().rareWord);
}
BENCHMARK(SearchRareWord)->UseManualTime()->Unit(benchmark::kMillisecond);

void SearchTwoPrefixes(benchmark::State& state) {
    searchBench(state, databases().commonWord.left(2) + QLatin1Char(' ') + databases().rareWord.left(3));
}
BENCHMARK(SearchTwoPrefixes)->UseManualTime()->Unit(benchmark::kMillisecond);

// One notebook's page (2,000 notes) newest change first, as the library shows it.
void NotebookPageByModified(benchmark::State& state) {
    Databases& db = databases();
    const QString sql = QStringLiteral("SELECT %1 FROM notes WHERE notes.notebook_id = ?1 AND %2 ORDER BY %3")
                            .arg(noterows::kListColumns, noterows::kInLiveFolder,
                                 noterows::noteOrderBy(NoteSort::dateModified, false));
    compare(
        state,
        [&] {
            return await(db.repositories.notes->getNotesInNotebook(QStringLiteral("nb-3"), false,
                                                                   NoteSort::dateModified));
        },
        [&] { return db.plainList(sql, {QStringLiteral("nb-3")}); });
}
BENCHMARK(NotebookPageByModified)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every visible note by title, the largest list read.
void AllNotesByTitle(benchmark::State& state) {
    Databases& db = databases();
    const QString sql =
        QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3")
            .arg(noterows::kListColumns, noterows::kVisible, noterows::noteOrderBy(NoteSort::title, true));
    compare(
        state, [&] { return await(db.repositories.notes->getAllNotes(true, NoteSort::title)); },
        [&] { return db.plainList(sql, {}); });
}
BENCHMARK(AllNotesByTitle)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
