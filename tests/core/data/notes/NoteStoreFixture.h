/*
 * Gives each test its own note store over a database file in a temporary folder, so tests share no
 * rows. Helpers that take SQL go through runBlocking to the SqlCrdt, while addNote goes through
 * the repository, and both work on the same database. Times written by the helpers come from the
 * hand-moved clock, so a test that needs distinct times must move it between calls. The
 * repositories are reached through references into the store, which must live as long as they are
 * used.
 */
#pragma once

#include "QtPrinting.h"

#include "../database/DbTestSupport.h"
#include "ManualClock.h"
#include "TestSupport.h"
#include "base/sqlite/SqlRow.h"
#include "base/sqlite/SqlValue.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/notes/NoteRepositories.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace vellis::testing {

// The first field is left a null QString, so a test supplies only type, text and indent.
inline NoteBlock block(NoteBlockType type, const QString& text, int indent = 0) {
    return NoteBlock{QString(), type, text, indent};
}
inline NoteBlock paragraph(const QString& text) {
    return block(NoteBlockType::paragraph, text);
}

// The note store's classes over a real encrypted database file in a fresh folder, with a clock the
// test moves by hand. The helpers below write notebooks, folders and trash states straight through
// the replication layer, so a test of one class does not lean on another.
class NoteStoreFixture : public ::testing::Test {
protected:
    // 10:15:30 UTC on that day, in milliseconds since the epoch.
    static constexpr qint64 kStartMs = 1'741'083'330'000;  // 2025-03-04

    NoteStoreFixture()
        : clock(kStartMs),
          database(runTask(
              VellisDatabase::open(kTestKey, kTestNode, folder.file(QStringLiteral("vellis.db")), clock))),
          store(*database, clock),
          repository(*store.notes),
          notebookRepository(*store.notebooks),
          trashRepository(*store.trash),
          versionRepository(*store.versions),
          noteSearch(*store.search),
          housekeeping(*store.housekeeping) {}

    // Rows marked is_deleted are returned too unless the SQL filters them out, which blockRows
    // relies on.
    std::vector<SqlRow> rows(const QString& sql, const std::vector<SqlValue>& args = {}) {
        return database->runBlocking([&](SqlCrdt& crdt) { return crdt.query(sql, args); });
    }
    void execute(const QString& sql, const std::vector<SqlValue>& args = {}) {
        database->runBlocking([&](SqlCrdt& crdt) { crdt.execute(sql, args); });
    }
    // A statement straight on the connection (triggers and other test scaffolding).
    void executeDirect(const QString& sql) {
        // ASSERT_EQ returns from the lambda only: a failing statement marks the test as failed,
        // but the caller still runs on.
        database->runBlocking([&](SqlCrdt& crdt) {
            ASSERT_EQ(sqlite3_exec(crdt.db(), sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                      SQLITE_OK);
        });
    }

    // The id doubles as the name, so "nb" is a notebook called nb. Every notebook gets position
    // 1000, so position does not order them.
    QString addNotebook(const QString& id, bool trashed = false) {
        execute(QStringLiteral("INSERT INTO notebooks (id, name, position, created_at, deleted_at) "
                               "VALUES (?1, ?1, 1000, 0, ?2)"),
                {id, trashed ? SqlValue(clock.nowMs()) : SqlValue()});
        return id;
    }
    // No parent_id is written, so the folder is at the top level. The notebook should be added
    // first, or the row points to nothing.
    QString addFolder(const QString& id, const QString& notebookId, bool trashed = false) {
        execute(QStringLiteral("INSERT INTO folders (id, notebook_id, name, position, deleted_at) "
                               "VALUES (?1, ?2, ?1, 1000, ?3)"),
                {id, notebookId, trashed ? SqlValue(clock.nowMs()) : SqlValue()});
        return id;
    }
    // Unlike the two helpers above, this uses the repository, so the note gets a generated id;
    // keep the returned value to trash, edit or look up the note.
    QString addNote(const QString& notebookId, const QString& title, QList<NoteBlock> blocks = {},
                    std::optional<QString> folderId = std::nullopt, NewNoteOptions options = {}) {
        return runTask(repository.createNote(notebookId, folderId, title, NoteStyle::outline,
                                             std::move(blocks), options));
    }
    // The row stays and only deleted_at is set, which is what separates trash from a tombstone.
    void trashNote(const QString& id) {
        execute(QStringLiteral("UPDATE notes SET deleted_at = ?1 WHERE id = ?2"), {clock.nowMs(), id});
    }
    // The DELETE must go through SqlCrdt to leave a tombstone; the same statement in executeDirect
    // would bypass it.
    void tombstoneNote(const QString& id) {
        execute(QStringLiteral("DELETE FROM notes WHERE id = ?1"), {id});
    }

    // Titles of a list, in order.
    static QStringList titles(const QList<Note>& notes) {
        QStringList result;
        for (const Note& note : notes) result << note.title;
        return result;
    }

    // Every stored row of the note's blocks, tombstones included, as "id|position|type|text|indent|
    // is_deleted|hlc", ordered by position.
    QStringList blockRows(const QString& noteId) {
        QStringList lines;
        // Sorting by is_deleted first puts live rows ahead of tombstones, with position ordering
        // each group, so a tombstone at position 1000 comes after a live row at 2000.
        for (const SqlRow& row :
             rows(QStringLiteral("SELECT id, position, type, text, indent, is_deleted, hlc FROM note_blocks "
                                 "WHERE note_id = ?1 ORDER BY is_deleted, position"),
                  {noteId})) {
            QStringList cells;
            for (const QString& column : row.columns()) cells << row.text(column);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // Members are built in this order and destroyed in reverse. The folder and clock must precede
    // the database that is opened with them, and the store must follow the database and precede
    // the references bound to it.
    TempFolder folder;
    ManualClock clock;
    std::unique_ptr<VellisDatabase> database;
    NoteRepositories store;
    NoteRepository& repository;
    NotebookRepository& notebookRepository;
    TrashRepository& trashRepository;
    VersionRepository& versionRepository;
    NoteSearch& noteSearch;
    SyncHousekeeping& housekeeping;
};

}  // namespace vellis::testing
