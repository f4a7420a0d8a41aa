#include "DbTestSupport.h"
#include "ManualClock.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/DatabaseRecovery.h"
#include "core/data/database/NoteSchema.h"
#include "core/data/database/SqlCipherKey.h"
#include "core/data/database/VellisDatabase.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

using namespace vellis;
using namespace vellis::testing;

namespace {

// Files as older releases left them: the replicated tables carry the replication columns, and
// only the columns of their time.
#define REPLICATION_COLUMNS \
    "is_deleted INTEGER DEFAULT 0, hlc TEXT NOT NULL, node_id TEXT NOT NULL, modified TEXT NOT NULL"

const QStringList kVersion1Schema = {
    "CREATE TABLE notebooks (id TEXT NOT NULL, name TEXT NOT NULL, position REAL NOT NULL, "
    "created_at INTEGER NOT NULL, " REPLICATION_COLUMNS ", PRIMARY KEY (id))",
    "CREATE TABLE folders (id TEXT NOT NULL, notebook_id TEXT NOT NULL, parent_id TEXT, name TEXT NOT NULL, "
    "position REAL NOT NULL, " REPLICATION_COLUMNS ", PRIMARY KEY (id))",
    "CREATE TABLE notes (id TEXT NOT NULL, notebook_id TEXT NOT NULL, folder_id TEXT, title TEXT NOT NULL, "
    "preview TEXT NOT NULL, summary TEXT NOT NULL, style TEXT NOT NULL, position REAL NOT NULL, "
    "created_at INTEGER NOT NULL, " REPLICATION_COLUMNS ", PRIMARY KEY (id))",
    "CREATE TABLE note_blocks (id TEXT NOT NULL, note_id TEXT NOT NULL, position REAL NOT NULL, type TEXT "
    "NOT NULL, "
    "text TEXT NOT NULL, " REPLICATION_COLUMNS ", PRIMARY KEY (id))",
    "CREATE VIRTUAL TABLE notes_fts USING fts5(note_id UNINDEXED, title, body)",
};

// Version 1 with the columns that notes and blocks gained up to version 7.
const QStringList kVersion7Schema = {
    kVersion1Schema[0],
    kVersion1Schema[1],
    "CREATE TABLE notes (id TEXT NOT NULL, notebook_id TEXT NOT NULL, folder_id TEXT, title TEXT NOT NULL, "
    "preview TEXT NOT NULL, summary TEXT NOT NULL, style TEXT NOT NULL, position REAL NOT NULL, "
    "created_at INTEGER NOT NULL, " REPLICATION_COLUMNS
    ", raw_transcript TEXT, capture_stats TEXT, "
    "deleted_at INTEGER, pinned INTEGER NOT NULL DEFAULT 0, alt_generation TEXT, updated_at INTEGER, "
    "audio_path TEXT, audio_duration_ms INTEGER, pending INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id))",
    "CREATE TABLE note_blocks (id TEXT NOT NULL, note_id TEXT NOT NULL, position REAL NOT NULL, type TEXT "
    "NOT NULL, "
    "text TEXT NOT NULL, " REPLICATION_COLUMNS ", indent INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id))",
    kVersion1Schema[4],
};

// Version 10 as it should be, except that its folders table already has the column step 13 adds.
const QStringList kVersion10WithClashingFolders = {
    "CREATE TABLE notebooks (id TEXT NOT NULL, name TEXT NOT NULL, position REAL NOT NULL, "
    "created_at INTEGER NOT NULL, " REPLICATION_COLUMNS ", deleted_at INTEGER, PRIMARY KEY (id))",
    "CREATE TABLE folders (id TEXT NOT NULL, notebook_id TEXT NOT NULL, parent_id TEXT, name TEXT NOT NULL, "
    "position REAL NOT NULL, " REPLICATION_COLUMNS ", deleted_at INTEGER, PRIMARY KEY (id))",
    kVersion7Schema[2],
    kVersion7Schema[3],
    "CREATE TABLE note_versions (id TEXT NOT NULL, note_id TEXT NOT NULL, created_at INTEGER NOT NULL, "
    "title TEXT NOT NULL, style TEXT NOT NULL, summary TEXT NOT NULL, blocks TEXT NOT "
    "NULL, " REPLICATION_COLUMNS ", alt_generation TEXT, PRIMARY KEY (id))",
    kVersion7Schema[4],
};

#undef REPLICATION_COLUMNS

// Written by this device, as the rows of an old file were.
const QString kOldClock = QStringLiteral("2024-03-01T09:00:00.000Z-0000-") + kTestNode;

// One notebook; n1 with two live blocks stored out of order and one tombstoned block; n2 with no
// blocks; n3 tombstoned; and a stale full-text row for n3.
const QStringList kRows = {
    "INSERT INTO notebooks (id, name, position, created_at, hlc, node_id, modified) "
    "VALUES ('nb1', 'Work', 1000, 1, :c, :n, :c)",
    "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, created_at, hlc, node_id, "
    "modified) "
    "VALUES ('n1', 'nb1', 'Standup', 'p', 's', 'outline', 1000, 2, :c, :n, :c)",
    "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, created_at, hlc, node_id, "
    "modified) "
    "VALUES ('n2', 'nb1', 'Empty', '', '', 'prose', 2000, 3, :c, :n, :c)",
    "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, created_at, is_deleted, "
    "hlc, "
    "node_id, modified) VALUES ('n3', 'nb1', 'Gone', '', '', 'prose', 3000, 4, 1, :c, :n, :c)",
    "INSERT INTO note_blocks (id, note_id, position, type, text, hlc, node_id, modified) "
    "VALUES ('b2', 'n1', 2000, 'paragraph', 'second', :c, :n, :c)",
    "INSERT INTO note_blocks (id, note_id, position, type, text, hlc, node_id, modified) "
    "VALUES ('b1', 'n1', 1000, 'heading', 'first', :c, :n, :c)",
    "INSERT INTO note_blocks (id, note_id, position, type, text, is_deleted, hlc, node_id, modified) "
    "VALUES ('b0', 'n1', 1500, 'paragraph', 'deleted', 1, :c, :n, :c)",
    "INSERT INTO note_blocks (id, note_id, position, type, text, hlc, node_id, modified) "
    "VALUES ('b3', 'n3', 1000, 'paragraph', 'orphan', :c, :n, :c)",
    "INSERT INTO notes_fts (rowid, note_id, title, body) VALUES (99, 'n3', 'Gone', 'stale')",
};

void buildOldFile(const QString& path, const QStringList& schema, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    SqliteStatement::execute(db, "PRAGMA key = '" + kTestKey + "'");
    SqliteStatement::query(db, "PRAGMA journal_mode = WAL");
    for (const QString& sql : schema) SqliteStatement::execute(db, sql);
    for (QString sql : kRows) {
        SqliteStatement::execute(
            db, sql.replace(":c", "'" + kOldClock + "'").replace(":n", "'" + kTestNode + "'"));
    }
    SqliteStatement::execute(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
    sqlite3_close_v2(db);
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

TEST(SchemaUpgrade, OldFilesReachTheCurrentVersionWithTheirData) {
    struct Case {
        const char* name;
        const QStringList* schema;
        int version;
    };
    for (const Case& c : {Case{"version 1", &kVersion1Schema, 1}, Case{"version 7", &kVersion7Schema, 7}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("vellis.db");
        buildOldFile(path, *c.schema, c.version);
        auto db = openDatabase(path);

        EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), NoteSchema::kVersion);
        for (const auto& [table, columns] : kSchemaColumns) {
            EXPECT_EQ(sorted(columnsOf(*db, table)),
                      sorted(columns + QStringList{"is_deleted", "hlc", "node_id", "modified"}))
                << table.toStdString();
        }
        EXPECT_EQ(queryInteger(
                      *db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"),
                  19);

        // The rows are still there, and the columns added on the way read as their defaults.
        const auto notes =
            queryRows(*db, "SELECT id, title, pinned, pending, is_deleted FROM notes ORDER BY id");
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[0].text("title"), "Standup");
        EXPECT_EQ(notes[0].integer("pinned") + notes[0].integer("pending"), 0);
        EXPECT_EQ(notes[2].integer("is_deleted"), 1);
        EXPECT_EQ(queryInteger(*db, "SELECT sum(indent) FROM note_blocks"), 0);

        // The full-text table is rebuilt from live notes and their live blocks in position order.
        const auto fts =
            queryRows(*db,
                      "SELECT f.note_id, f.title, f.body, f.rowid = n.rowid AS same_row FROM notes_fts f "
                      "JOIN notes n ON n.id = f.note_id ORDER BY f.note_id");
        ASSERT_EQ(fts.size(), 2u);
        EXPECT_EQ(fts[0].text("note_id"), "n1");
        EXPECT_EQ(fts[0].text("body"), "first\nsecond");
        EXPECT_EQ(fts[1].text("note_id"), "n2");
        EXPECT_EQ(fts[1].text("body"), "");
        EXPECT_EQ(fts[0].integer("same_row") + fts[1].integer("same_row"), 2);
        EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notes_fts WHERE notes_fts MATCH 'second'"), 1);

        // The replication layer carries on from the stored clocks and stamps the new table.
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO note_versions (id, note_id, created_at, title, style, summary, blocks) "
                "VALUES ('v1', 'n1', 5, 'Standup', 'outline', '', '[]')");
        }));
        const auto version = queryRows(*db, "SELECT hlc, node_id FROM note_versions");
        ASSERT_EQ(version.size(), 1u);
        EXPECT_EQ(version.front().text("node_id"), kTestNode);
        EXPECT_GT(version.front().text("hlc"), kOldClock);
    }
}

// A library from the version before the index of pending notes: the index is built over the notes it
// already holds, and holds the live pending notes outside the trash of every device, and only those.
TEST(SchemaUpgrade, AnExistingLibraryGetsTheIndexOfItsPendingNotes) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    const QString otherNode = QStringLiteral("0d9e2c41-7b3a-4f65-8c1d-2e4f6a8b0c13");
    {
        auto db = openDatabase(path);
        db->runBlocking([&](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1000, 1)");
            struct Row {
                const char* id;
                int pending;
                const char* deletedAt;
                int isDeleted;
                const QString* node;
            };
            for (const Row& row :
                 {Row{"waiting", 1, "NULL", 0, &kTestNode}, Row{"done", 0, "NULL", 0, &kTestNode},
                  Row{"trashed", 1, "5", 0, &kTestNode}, Row{"gone", 1, "NULL", 1, &kTestNode},
                  Row{"theirs", 1, "NULL", 0, &otherNode}}) {
                SqliteStatement::execute(
                    crdt.db(),
                    QStringLiteral(
                        "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                        "created_at, pending, deleted_at, is_deleted, hlc, node_id, modified) "
                        "VALUES (?1, 'nb1', ?1, '', '', 'outline', 1000, 1, ?2, %1, ?3, ?4, ?5, ?4)")
                        .arg(QLatin1String(row.deletedAt)),
                    {QString::fromLatin1(row.id), qint64(row.pending), qint64(row.isDeleted), kOldClock,
                     *row.node});
            }
            SqliteStatement::execute(crdt.db(), "DROP INDEX idx_notes_pending");
            SqliteStatement::execute(crdt.db(), "PRAGMA user_version = 17");
        });
        runTask(db->close());
    }

    auto db = openDatabase(path);
    EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), NoteSchema::kVersion);
    EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notes"), 5);
    QStringList indexed;
    for (const SqlRow& row : queryRows(*db,
                                       "SELECT id FROM notes INDEXED BY idx_notes_pending "
                                       "WHERE pending = 1 AND is_deleted = 0 AND deleted_at IS NULL")) {
        indexed << row.text("id");
    }
    EXPECT_EQ(sorted(indexed), (QStringList{"theirs", "waiting"}));
}

// All steps run in one transaction: a step that fails undoes the steps before it and the file
// keeps its old version, and the failure is not mistaken for an unreadable file.
TEST(SchemaUpgrade, AFailingStepLeavesTheFileAtItsOldVersion) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    buildOldFile(path, kVersion10WithClashingFolders, 10);

    ManualClock clock;
    try {
        runTask(DatabaseRecovery::openDbWithRecovery(kTestKey, kTestNode, path, clock));
        ADD_FAILURE() << "the upgrade succeeded";
    } catch (const SqliteException& error) {
        EXPECT_TRUE(error.message().contains("duplicate column name")) << error.what();
    }
    EXPECT_EQ(QDir(folder.path()).entryList({"*unreadable*"}, QDir::Files), QStringList());

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    SqliteStatement::execute(raw, "PRAGMA key = '" + kTestKey + "'");
    EXPECT_EQ(SqliteStatement::query(raw, "PRAGMA user_version").front().integer("user_version"), 10);
    QStringList noteColumns;
    for (const SqlRow& row : SqliteStatement::query(raw, "PRAGMA table_info(notes)"))
        noteColumns << row.text("name");
    EXPECT_FALSE(noteColumns.contains("audio_backup_id"));  // step 11 was undone
    EXPECT_EQ(SqliteStatement::query(raw, "SELECT body FROM notes_fts").front().text("body"), "stale");
    EXPECT_EQ(SqliteStatement::query(raw, "SELECT count(*) AS n FROM notes").front().integer("n"), 3);
    sqlite3_close_v2(raw);
}

namespace {

constexpr int kNewerVersion = NoteSchema::kVersion + 1;

// A file written at this build's version, then moved on by a newer build: one notebook, the
// statements given, and the version stamp after this build's.
void buildNewerFile(const QString& path, const QStringList& newerChanges) {
    auto db = openDatabase(path);
    db->runBlocking([&](SqlCrdt& crdt) {
        crdt.execute(
            "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1000, 1)");
        for (const QString& sql : newerChanges) SqliteStatement::execute(crdt.db(), sql);
        SqliteStatement::execute(crdt.db(), QStringLiteral("PRAGMA user_version = %1").arg(kNewerVersion));
    });
    runTask(db->close());
}

// Version stamp and notebook count, read straight from the file.
std::pair<qint64, qint64> versionAndNotebooks(const QString& path) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {};
    SqlCipherKey::apply(raw, kTestKey, SqlCipherKey::Form::Raw);
    const qint64 version = SqliteStatement::query(raw, "PRAGMA user_version").front().integer("user_version");
    const qint64 notebooks =
        SqliteStatement::query(raw, "SELECT count(*) AS n FROM notebooks").front().integer("n");
    sqlite3_close_v2(raw);
    return {version, notebooks};
}

}  // namespace

// Stamping a newer file down would make the newer build run its own upgrade step again on its next
// start, fail on what that step already added, and leave the library shut.
TEST(SchemaUpgrade, ANewerFileIsOpenedAsItIsWithoutRestamping) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    buildNewerFile(path, {"ALTER TABLE notes ADD COLUMN colour TEXT",
                          "CREATE TABLE tags (id TEXT NOT NULL, name TEXT, PRIMARY KEY (id))"});
    {
        auto db = openDatabase(path);
        EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), kNewerVersion);
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb2', 'Home', 2000, 2)");
        }));
        EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notebooks"), 2);
        EXPECT_TRUE(columnsOf(*db, "notes").contains("colour"));
        runTask(db->close());
    }
    EXPECT_EQ(versionAndNotebooks(path), std::make_pair(qint64(kNewerVersion), qint64(2)));
}

// A newer file without a table or column this build reads or writes cannot be used, but it is
// not unreadable either: the open fails saying what is missing, and nothing is set aside or changed.
TEST(SchemaUpgrade, ANewerFileLackingWhatThisBuildUsesFailsAndIsLeftAsItWas) {
    struct Case {
        const char* name;
        QStringList newerChanges;
        const char* missing;
    };
    const Case cases[] = {
        {"a table", {"DROP TABLE note_versions"}, "note_versions"},
        {"a column", {"ALTER TABLE notes DROP COLUMN audio_backup_bytes"}, "notes.audio_backup_bytes"},
        {"a replication column",
         {"DROP INDEX idx_folders_sync", "ALTER TABLE folders DROP COLUMN node_id"},
         "folders.node_id"},
        {"the full-text table", {"DROP TABLE notes_fts"}, "notes_fts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("vellis.db");
        buildNewerFile(path, c.newerChanges);
        ManualClock clock;
        try {
            runTask(DatabaseRecovery::openDbWithRecovery(kTestKey, kTestNode, path, clock));
            ADD_FAILURE() << "opened";
        } catch (const DatabaseOpenError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.missing))) << error.what();
            EXPECT_FALSE(DatabaseRecovery::isUnreadableError(error.message()));
        }
        EXPECT_EQ(QDir(folder.path()).entryList({"*unreadable*"}, QDir::Files), QStringList());
        EXPECT_EQ(versionAndNotebooks(path), std::make_pair(qint64(kNewerVersion), qint64(1)));
    }
}
