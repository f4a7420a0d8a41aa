// The library stays behind the boot splash until the note store's start-up has finished, so what
// the start-up asks of the database must cost what its pending notes cost, never what the library
// costs. The statements it runs are recorded as SQLite receives them and their plans are read back.
#include "TestNoteStore.h"
#include "TestSupport.h"
#include "base/sqlite/SqliteStatement.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/OpenNoteStore.h"

#include <QStringList>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include <mutex>

namespace vellis {
namespace {

using testing::runTask;

// Every statement that reads or writes rows on a connection opened while the log lives, in the form
// SQLite ran it (after the replication layer's rewriting). Other statements, the key among them, are
// not kept.
class StatementLog {
public:
    StatementLog() {
        const std::lock_guard lock(_mutex);
        _current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&follow));
    }
    ~StatementLog() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&follow));
        const std::lock_guard lock(_mutex);
        _current = nullptr;
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList statements() const {
        const std::lock_guard lock(_mutex);
        return _statements;
    }

private:
    static int follow(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &record, nullptr);
        return SQLITE_OK;
    }
    static int record(unsigned, void*, void*, void* text) {
        const QString sql = QString::fromUtf8(static_cast<const char*>(text)).trimmed();
        static const QStringList kRowStatements = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"};
        const QString first = sql.section(QLatin1Char(' '), 0, 0).toUpper();
        if (!kRowStatements.contains(first)) return 0;
        const std::lock_guard lock(_mutex);
        if (_current) _current->_statements << sql;
        return 0;
    }

    static inline std::mutex _mutex;
    static inline StatementLog* _current = nullptr;
    QStringList _statements;
};

QStringList planOf(VellisDatabase& db, const QString& sql) {
    QStringList steps;
    db.runBlocking([&](SqlCrdt& crdt) {
        for (const SqlRow& step :
             SqliteStatement::query(crdt.db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            steps << step.text(QStringLiteral("detail"));
    });
    return steps;
}

// A step of a plan that walks every row of a table that grows with the library (a scan of a covering
// index included: it still visits every note).
bool readsAWholeGrowingTable(const QString& step) {
    for (const char* table : {"notes", "note_blocks", "note_versions"}) {
        const QString scan = QStringLiteral("SCAN ") + QLatin1String(table);
        if (step == scan || step.startsWith(scan + QLatin1Char(' '))) return true;
    }
    return false;
}

// A library as earlier runs left it: notes of every kind, a placeholder that a recording cut short
// filled with words (kept), one that holds nothing (removed by the next start-up), and another
// device's placeholder (never this device's to remove).
void fillLibrary(VellisDatabase& db) {
    db.runBlocking([](SqlCrdt& crdt) {
        const QString notebook =
            crdt.query(QStringLiteral("SELECT id FROM notebooks")).front().text(QStringLiteral("id"));
        const auto addNote = [&](const QString& id, int pending, const QString& transcript) {
            crdt.execute(
                QStringLiteral("INSERT INTO notes (id, notebook_id, title, preview, summary, style, "
                               "position, created_at, pending, raw_transcript) "
                               "VALUES (?1, ?2, ?1, '', '', 'outline', 1000, 1, ?3, ?4)"),
                {id, notebook, qint64(pending), transcript.isNull() ? SqlValue() : SqlValue(transcript)});
        };
        for (const char* id : {"monday", "tuesday", "wednesday"})
            addNote(QString::fromLatin1(id), 0, QString());
        addNote(QStringLiteral("cut-short"), 1, QStringLiteral("said something"));
        addNote(QStringLiteral("dead"), 1, QString());
        SqliteStatement::execute(
            crdt.db(),
            QStringLiteral(
                "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                "created_at, pending, hlc, node_id, modified) VALUES ('theirs', ?1, 'theirs', '', '', "
                "'outline', 1000, 1, 1, '2025-01-01T00:00:00.000Z-0000-elsewhere', 'elsewhere', "
                "'2025-01-01T00:00:00.000Z-0000-elsewhere')"),
            {notebook});
    });
}

TEST(NoteStoreStartup, FindsDeadPlaceholdersThroughTheirIndexAndReadsNoNoteBeyondThem) {
    struct Case {
        const char* name;
        bool fromVersionBefore;  // the library was left by the version before the index of pending notes
    };
    for (const Case c :
         {Case{"a library of this version", false}, Case{"a library upgraded on start", true}}) {
        SCOPED_TRACE(c.name);
        testing::TestNoteStore store;
        auto hooks = NoteStoreHooks::standard();
        // The daily purge runs after the store is handed out; it is not part of what the splash waits for.
        hooks->vacuumTombstones = [](SyncHousekeeping&, PreferencesStore&) -> QCoro::Task<int> {
            co_return 0;
        };
        {
            ProviderContainer container;
            store.install(container, hooks);
            const auto open = runTask(container.future(noteStoreProvider));
            fillLibrary(*open->db);
            if (c.fromVersionBefore) {
                open->db->runBlocking([](SqlCrdt& crdt) {
                    SqliteStatement::execute(crdt.db(), QStringLiteral("DROP INDEX idx_notes_pending"));
                    SqliteStatement::execute(crdt.db(), QStringLiteral("PRAGMA user_version = 17"));
                });
            }
            container.close();
            testing::processEvents();
        }

        const StatementLog log;
        ProviderContainer container;
        store.install(container, hooks);
        const auto open = runTask(container.future(noteStoreProvider));
        const QStringList statements = log.statements();

        const auto rows = open->db->runBlocking([](SqlCrdt& crdt) {
            return crdt.query(QStringLiteral("SELECT id FROM notes WHERE is_deleted = 0 ORDER BY id"));
        });
        QStringList live;
        for (const SqlRow& row : rows) live << row.text(QStringLiteral("id"));
        EXPECT_EQ(live, (QStringList{"cut-short", "monday", "theirs", "tuesday", "wednesday"}));

        int pendingReads = 0;
        for (const QString& sql : statements) {
            SCOPED_TRACE(sql.toStdString());
            const QStringList plan = planOf(*open->db, sql);
            for (const QString& step : plan)
                EXPECT_FALSE(readsAWholeGrowingTable(step)) << step.toStdString();
            if (sql.contains(QLatin1String("pending = 1"))) {
                ++pendingReads;
                EXPECT_TRUE(
                    plan.join(QLatin1Char('\n')).contains(QLatin1String("USING INDEX idx_notes_pending")))
                    << plan.join(QLatin1Char('\n')).toStdString();
            }
        }
        EXPECT_EQ(pendingReads, 1);
        container.close();
        testing::processEvents();
    }
}

}  // namespace
}  // namespace vellis
