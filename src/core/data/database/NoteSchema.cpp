#include "core/data/database/NoteSchema.h"

#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "replication/CrdtTableExecutor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace vellis {

namespace {

const QString kCreateNotebooks = QStringLiteral(
    "CREATE TABLE notebooks (id TEXT NOT NULL, name TEXT NOT NULL, position REAL NOT NULL, "
    "created_at INTEGER NOT NULL, deleted_at INTEGER, PRIMARY KEY (id))");

const QString kCreateFolders = QStringLiteral(
    "CREATE TABLE folders (id TEXT NOT NULL, notebook_id TEXT NOT NULL, parent_id TEXT, "
    "name TEXT NOT NULL, position REAL NOT NULL, deleted_at INTEGER, PRIMARY KEY (id))");

const QString kCreateNotes = QStringLiteral(
    "CREATE TABLE notes (id TEXT NOT NULL, notebook_id TEXT NOT NULL, folder_id TEXT, "
    "title TEXT NOT NULL, preview TEXT NOT NULL, summary TEXT NOT NULL, style TEXT NOT NULL, "
    "position REAL NOT NULL, created_at INTEGER NOT NULL, raw_transcript TEXT, capture_stats TEXT, "
    "deleted_at INTEGER, pinned INTEGER NOT NULL DEFAULT 0, alt_generation TEXT, updated_at INTEGER, "
    "audio_path TEXT, audio_duration_ms INTEGER, pending INTEGER NOT NULL DEFAULT 0, "
    "audio_backup_id TEXT, audio_backup_bytes INTEGER, PRIMARY KEY (id))");

const QString kCreateNoteBlocks = QStringLiteral(
    "CREATE TABLE note_blocks (id TEXT NOT NULL, note_id TEXT NOT NULL, position REAL NOT NULL, "
    "type TEXT NOT NULL, text TEXT NOT NULL, indent INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id))");

const QString kCreateNoteVersions = QStringLiteral(
    "CREATE TABLE note_versions (id TEXT NOT NULL, note_id TEXT NOT NULL, created_at INTEGER NOT NULL, "
    "title TEXT NOT NULL, style TEXT NOT NULL, summary TEXT NOT NULL, blocks TEXT NOT NULL, "
    "alt_generation TEXT, raw_transcript TEXT, PRIMARY KEY (id))");

// The form note_versions was first created in; later columns arrive through their own steps.
const QString kCreateNoteVersionsFirstForm = QStringLiteral(
    "CREATE TABLE note_versions (id TEXT NOT NULL, note_id TEXT NOT NULL, created_at INTEGER NOT NULL, "
    "title TEXT NOT NULL, style TEXT NOT NULL, summary TEXT NOT NULL, blocks TEXT NOT NULL, "
    "PRIMARY KEY (id))");

const QString kCreateNotesFts =
    QStringLiteral("CREATE VIRTUAL TABLE notes_fts USING fts5(note_id UNINDEXED, title, body)");

const QStringList kCreateIndexes = {
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_blocks_note_id ON note_blocks (note_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_notes_notebook_id ON notes (notebook_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_versions_note_id ON note_versions (note_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_folders_notebook_id ON folders (notebook_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_notebooks_sync ON notebooks (node_id, modified)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_folders_sync ON folders (node_id, modified)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_notes_sync ON notes (node_id, modified)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_blocks_sync ON note_blocks (node_id, modified)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_versions_sync ON note_versions (node_id, modified)"),
};

// The rows a note list shows are live and not in the trash themselves; these indexes hold only
// those. Counts read the first without touching a note row. Each list order has one for all notes
// and one per notebook: a page near the top is read from it in either direction (pinned notes
// lead, and each value of pinned is ordered by the key alone).
QString listedIndex(const char* name, const char* columns) {
    return QStringLiteral(
               "CREATE INDEX IF NOT EXISTS %1 ON notes (%2) WHERE is_deleted = 0 AND deleted_at IS NULL")
        .arg(QLatin1String(name), QLatin1String(columns));
}

const QStringList kCreateListIndexes = {
    // Holding the columns of its own condition, it answers a count alone.
    listedIndex("idx_notes_listed", "notebook_id, folder_id, is_deleted, deleted_at"),
    listedIndex("idx_notes_by_created", "pinned, created_at"),
    listedIndex("idx_notes_by_modified", "pinned, COALESCE(updated_at, created_at)"),
    listedIndex("idx_notes_by_title", "pinned, title COLLATE NOCASE"),
    listedIndex("idx_notes_by_position", "pinned, position"),
    listedIndex("idx_notes_notebook_by_created", "notebook_id, pinned, created_at"),
    listedIndex("idx_notes_notebook_by_modified", "notebook_id, pinned, COALESCE(updated_at, created_at)"),
    listedIndex("idx_notes_notebook_by_title", "notebook_id, pinned, title COLLATE NOCASE"),
    listedIndex("idx_notes_notebook_by_position", "notebook_id, pinned, position"),
};

// Live notes that are not in the trash themselves, counted per notebook and folder ('' for none)
// as notes change, so a count costs the number of groups rather than the number of notes. Kept on
// this device only: it holds nothing a replica does not derive from its own notes.
const QString kLiveNew = QStringLiteral("new.is_deleted = 0 AND new.deleted_at IS NULL");
const QString kLiveOld = QStringLiteral("old.is_deleted = 0 AND old.deleted_at IS NULL");
const QString kCountNew = QStringLiteral(
                              "INSERT INTO note_group_counts (notebook_id, folder_id, notes) "
                              "SELECT new.notebook_id, IFNULL(new.folder_id, ''), 1 WHERE %1 "
                              "ON CONFLICT (notebook_id, folder_id) DO UPDATE SET notes = notes + 1;")
                              .arg(kLiveNew);
const QString kUncountOld =
    QStringLiteral(
        "UPDATE note_group_counts SET notes = notes - 1 "
        "WHERE %1 AND notebook_id = old.notebook_id AND folder_id = IFNULL(old.folder_id, ''); "
        "DELETE FROM note_group_counts "
        "WHERE notebook_id = old.notebook_id AND folder_id = IFNULL(old.folder_id, '') AND notes <= 0;")
        .arg(kLiveOld);

const QStringList kCreateNoteGroupCounts = {
    QStringLiteral("CREATE TABLE note_group_counts (notebook_id TEXT NOT NULL, folder_id TEXT NOT NULL, "
                   "notes INTEGER NOT NULL, PRIMARY KEY (notebook_id, folder_id)) WITHOUT ROWID"),
    QStringLiteral("CREATE TRIGGER note_group_counts_insert AFTER INSERT ON notes BEGIN %1 END")
        .arg(kCountNew),
    QStringLiteral("CREATE TRIGGER note_group_counts_delete AFTER DELETE ON notes BEGIN %1 END")
        .arg(kUncountOld),
    // Only a change of group or of being listed moves a count; most updates change neither.
    QStringLiteral(
        "CREATE TRIGGER note_group_counts_update AFTER UPDATE OF notebook_id, folder_id, is_deleted, "
        "deleted_at ON notes WHEN old.notebook_id IS NOT new.notebook_id OR old.folder_id IS NOT "
        "new.folder_id OR (%1) IS NOT (%2) BEGIN %3 %4 END")
        .arg(kLiveOld, kLiveNew, kUncountOld, kCountNew),
    QStringLiteral("INSERT INTO note_group_counts (notebook_id, folder_id, notes) "
                   "SELECT notebook_id, IFNULL(folder_id, ''), COUNT(*) FROM notes "
                   "WHERE is_deleted = 0 AND deleted_at IS NULL GROUP BY 1, 2"),
};

// Start-up removes this device's pending notes that hold nothing before the library shows; pending
// notes are few, so an index of only those lets it look at them alone instead of at every note.
// Its condition is the terms of that query word for word, which is what lets SQLite use it.
const QString kCreatePendingIndex = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS idx_notes_pending ON notes (node_id) "
    "WHERE pending = 1 AND is_deleted = 0 AND deleted_at IS NULL");

const QStringList kRebuildNotesFts = {
    QStringLiteral("DELETE FROM notes_fts"),
    QStringLiteral("INSERT INTO notes_fts (rowid, note_id, title, body) "
                   "SELECT n.rowid, n.id, n.title, "
                   "COALESCE((SELECT group_concat(b.text, char(10) ORDER BY b.position) FROM note_blocks b "
                   "WHERE b.note_id = n.id AND b.is_deleted = 0), '') "
                   "FROM notes n WHERE n.is_deleted = 0"),
};

void execute(sqlite3* db, const QString& sql) {
    SqliteStatement::execute(db, sql);
}

void executeAll(sqlite3* db, const QStringList& statements) {
    for (const QString& sql : statements) execute(db, sql);
}

QStringList addColumns(const QString& table, const QStringList& declarations) {
    QStringList statements;
    for (const QString& declaration : declarations) {
        statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, declaration);
    }
    return statements;
}

struct UpgradeStep {
    int version;  // runs for files below this version
    std::function<void(sqlite3*)> apply;
};

std::function<void(sqlite3*)> adding(const QString& table, const QStringList& declarations) {
    return [statements = addColumns(table, declarations)](sqlite3* db) { executeAll(db, statements); };
}

const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {2, adding(QStringLiteral("notes"), {QStringLiteral("raw_transcript TEXT")})},
        {3, adding(QStringLiteral("notes"), {QStringLiteral("capture_stats TEXT")})},
        {4, adding(QStringLiteral("notes"), {QStringLiteral("deleted_at INTEGER"),
                                             QStringLiteral("pinned INTEGER NOT NULL DEFAULT 0")})},
        {5, adding(QStringLiteral("notes"),
                   {QStringLiteral("alt_generation TEXT"), QStringLiteral("updated_at INTEGER"),
                    QStringLiteral("audio_path TEXT"), QStringLiteral("audio_duration_ms INTEGER")})},
        {6, adding(QStringLiteral("note_blocks"), {QStringLiteral("indent INTEGER NOT NULL DEFAULT 0")})},
        {7, adding(QStringLiteral("notes"), {QStringLiteral("pending INTEGER NOT NULL DEFAULT 0")})},
        {8, [](sqlite3* db) { CrdtTableExecutor(db).execute(kCreateNoteVersionsFirstForm); }},
        {9, adding(QStringLiteral("note_versions"), {QStringLiteral("alt_generation TEXT")})},
        {10, adding(QStringLiteral("notebooks"), {QStringLiteral("deleted_at INTEGER")})},
        {11, adding(QStringLiteral("notes"),
                    {QStringLiteral("audio_backup_id TEXT"), QStringLiteral("audio_backup_bytes INTEGER")})},
        {12, adding(QStringLiteral("note_versions"), {QStringLiteral("raw_transcript TEXT")})},
        {13, adding(QStringLiteral("folders"), {QStringLiteral("deleted_at INTEGER")})},
        {14, [](sqlite3* db) { executeAll(db, kCreateIndexes); }},
        {15, [](sqlite3* db) { executeAll(db, kRebuildNotesFts); }},
        {16, [](sqlite3* db) { executeAll(db, kCreateListIndexes); }},
        {17, [](sqlite3* db) { executeAll(db, kCreateNoteGroupCounts); }},
        {18, [](sqlite3* db) { execute(db, kCreatePendingIndex); }},
    };
    return steps;
}

using TableColumns = std::vector<std::pair<QString, QStringList>>;

QStringList columnsOf(sqlite3* db, const QString& table) {
    QStringList columns;
    for (const SqlRow& row :
         SqliteStatement::query(db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {table})) {
        columns << row.text(QStringLiteral("name"));
    }
    return columns;
}

// Every table and column this build reads or writes: those of a new file, read back from one made in
// memory so that the list always follows the statements above. The full-text module's own shadow
// tables are its business and are left out.
const TableColumns& columnsOfANewFile() {
    static const TableColumns columns = [] {
        sqlite3* memory = nullptr;
        if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
            sqlite3_close_v2(memory);
            throw DatabaseOpenError(QStringLiteral("Could not open an in-memory database."));
        }
        TableColumns result;
        try {
            NoteSchema::create(memory);
            for (const SqlRow& row : SqliteStatement::query(
                     memory, QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' "
                                            "AND type IN ('table', 'virtual') AND name NOT LIKE 'sqlite_%' "
                                            "ORDER BY name"))) {
                const QString table = row.text(QStringLiteral("name"));
                result.emplace_back(table, columnsOf(memory, table));
            }
        } catch (...) {
            sqlite3_close_v2(memory);
            throw;
        }
        sqlite3_close_v2(memory);
        return result;
    }();
    return columns;
}

}  // namespace

void NoteSchema::create(sqlite3* db) {
    CrdtTableExecutor tables(db);
    for (const QString& sql :
         {kCreateNotebooks, kCreateFolders, kCreateNotes, kCreateNoteBlocks, kCreateNoteVersions}) {
        tables.execute(sql);
    }
    execute(db, kCreateNotesFts);
    executeAll(db, kCreateIndexes);
    executeAll(db, kCreateListIndexes);
    executeAll(db, kCreateNoteGroupCounts);
    execute(db, kCreatePendingIndex);
}

void NoteSchema::upgrade(sqlite3* db, int oldVersion) {
    for (const UpgradeStep& step : upgradeSteps()) {
        if (oldVersion < step.version) step.apply(db);
    }
}

void NoteSchema::checkNewer(sqlite3* db, int newerVersion) {
    QStringList missing;
    for (const auto& [table, columns] : columnsOfANewFile()) {
        const QStringList present = columnsOf(db, table);
        if (present.isEmpty()) {
            missing << QStringLiteral("table ") + table;
            continue;
        }
        for (const QString& column : columns) {
            if (!present.contains(column)) missing << QStringLiteral("column %1.%2").arg(table, column);
        }
    }
    if (missing.isEmpty()) return;
    throw DatabaseOpenError(
        QStringLiteral("The note database was written by a newer version of the app (schema version %1; "
                       "this version reads %2) and lacks %3. Nothing was changed; open it with the newer "
                       "version.")
            .arg(newerVersion)
            .arg(kVersion)
            .arg(missing.join(QStringLiteral(", "))));
}

}  // namespace vellis
