#pragma once

#include "NoteStoreFixture.h"
#include "core/data/notes/TrashedFolder.h"
#include "replication/CrdtChangeset.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace vellis {

inline void PrintTo(const Notebook& notebook, std::ostream* os) {
    *os << '{' << notebook.name.toStdString() << ", " << notebook.noteCount << ", " << notebook.position
        << '}';
}

}  // namespace vellis

namespace vellis::testing {

// The note store fixture with short-hands for building a tree of notebooks, folders and notes
// through the repository, and for looking at rows the way sync would see them.
class NoteTreeFixture : public NoteStoreFixture {
protected:
    QString newNotebook(const QString& name) { return runTask(notebookRepository.createNotebook(name)); }
    QString newFolder(const QString& notebookId, const QString& name,
                      std::optional<QString> parentId = std::nullopt) {
        return runTask(notebookRepository.createFolder(notebookId, name, parentId));
    }
    QString newNote(const QString& notebookId, const QString& title,
                    std::optional<QString> folderId = std::nullopt) {
        return addNote(notebookId, title, {paragraph(title + QStringLiteral(" body"))}, folderId);
    }

    // "live", "trashed" (deleted_at set), "tombstone" or "missing".
    QString state(const QString& table, const QString& id) {
        const auto found =
            rows(QStringLiteral("SELECT is_deleted, deleted_at FROM %1 WHERE id = ?1").arg(table), {id});
        if (found.empty()) return QStringLiteral("missing");
        if (found.front().integer(QStringLiteral("is_deleted")) != 0) return QStringLiteral("tombstone");
        return found.front().isNull(QStringLiteral("deleted_at")) ? QStringLiteral("live")
                                                                  : QStringLiteral("trashed");
    }
    QString text(const QString& table, const QString& id, const QString& column) {
        const auto found =
            rows(QStringLiteral("SELECT %1 AS value FROM %2 WHERE id = ?1").arg(column, table), {id});
        return found.empty() ? QStringLiteral("<missing>") : found.front().text(QStringLiteral("value"));
    }
    qint64 count(const QString& sql, const std::vector<SqlValue>& args = {}) {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, args)
            .front()
            .integer(QStringLiteral("n"));
    }

    QStringList visibleTitles() { return titles(runTask(repository.getAllNotes(true, NoteSort::title))); }
    QStringList notebookNames() {
        QStringList names;
        for (const Notebook& nb : runTask(notebookRepository.getNotebooks())) names << nb.name;
        return names;
    }
    // "name" or "parent/name" for each live folder of the notebook outside the trash, by position.
    QStringList folderPaths(const QString& notebookId) {
        const QList<Folder> folders = runTask(notebookRepository.getFolders(notebookId));
        QStringList paths;
        for (const Folder& f : folders) {
            QString path = f.name;
            if (f.parentId)
                path.prepend(text(QStringLiteral("folders"), *f.parentId, QStringLiteral("name")) + '/');
            paths << path;
        }
        return paths;
    }
    // Live folders and notes whose notebook, parent or folder is not a live row: none may exist.
    qint64 orphans() {
        return count(QStringLiteral(
                   "folders f WHERE f.is_deleted = 0 AND (f.notebook_id NOT IN "
                   "(SELECT id FROM notebooks WHERE is_deleted = 0) OR (f.parent_id IS NOT NULL AND "
                   "f.parent_id NOT IN (SELECT id FROM folders WHERE is_deleted = 0)))")) +
               count(QStringLiteral(
                   "notes n WHERE n.is_deleted = 0 AND (n.notebook_id NOT IN "
                   "(SELECT id FROM notebooks WHERE is_deleted = 0) OR (n.folder_id IS NOT NULL AND "
                   "n.folder_id NOT IN (SELECT id FROM folders WHERE is_deleted = 0)))"));
    }
    // Every row of every replicated table and the full-text table, clocks included.
    QStringList snapshot() {
        QStringList lines;
        for (const char* table :
             {"notebooks", "folders", "notes", "note_blocks", "note_versions", "notes_fts"}) {
            for (const SqlRow& row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
                QStringList cells{QString::fromLatin1(table)};
                for (const QString& column : row.columns()) cells << row.text(column);
                lines << cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }
};

// Two devices, each with its own database, node id and note store, on one hand-moved clock.
// Changesets travel as sync sends them: this device's rows, through JSON, parsed and merged.
class TwoDeviceFixture : public NoteTreeFixture {
protected:
    TwoDeviceFixture()
        : otherDatabase(runTask(VellisDatabase::open(
              QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210"),
              QStringLiteral("0b9e2d1c-3a4f-4e5d-8c7b-6a5f4e3d2c1b"), folder.file(QStringLiteral("other.db")),
              clock))),
          other(*otherDatabase, clock) {}

    static void send(VellisDatabase& from, VellisDatabase& to) {
        const auto json = from.runBlocking(
            [](SqlCrdt& crdt) { return crdtChangesetToJson(crdt.getChangeset(crdt.nodeId())); });
        CrdtChangeset changeset = parseCrdtChangeset(json);
        to.runBlocking([&](SqlCrdt& crdt) { crdt.merge(changeset); });
    }
    // This device receives what the other one has written.
    void pull() { send(*otherDatabase, *database); }
    // The other device receives what this one has written.
    void push() { send(*database, *otherDatabase); }

    std::vector<SqlRow> otherRows(const QString& sql, const std::vector<SqlValue>& args = {}) {
        return otherDatabase->runBlocking([&](SqlCrdt& crdt) { return crdt.query(sql, args); });
    }

    std::unique_ptr<VellisDatabase> otherDatabase;
    NoteRepositories other;
};

}  // namespace vellis::testing
