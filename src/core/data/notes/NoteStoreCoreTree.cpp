#include "core/data/notes/FolderTree.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"
#include "core/data/notes/NoteTreeTexts.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QHash>

namespace vellis {

namespace {

using treesql::executeInRuns;
using treesql::nameKey;
using treesql::newId;
using treesql::optionalText;
using treesql::textOrNull;

Folder folderFromRow(const SqlRow& row) {
    Folder folder;
    folder.id = row.text(QStringLiteral("id"));
    folder.notebookId = row.text(QStringLiteral("notebook_id"));
    folder.parentId = optionalText(row, QStringLiteral("parent_id"));
    folder.name = row.text(QStringLiteral("name"));
    if (!row.isNull(QStringLiteral("deleted_at")))
        folder.deletedAt = row.integer(QStringLiteral("deleted_at"));
    return folder;
}

}  // namespace

QList<Notebook> NoteStoreCore::loadNotebooks(const QString& where, const QString& orderBy,
                                             bool keepPosition) {
    const auto rows = crdt().query(
        QStringLiteral("SELECT id, name, position, %1 AS note_count FROM notebooks WHERE %2 ORDER BY %3")
            .arg(noterows::kNotebookNoteCount, where, orderBy));
    QList<Notebook> notebooks;
    for (const SqlRow& row : rows) {
        notebooks.append(Notebook{row.text(QStringLiteral("id")), row.text(QStringLiteral("name")),
                                  int(row.integer(QStringLiteral("note_count"))),
                                  keepPosition ? row.real(QStringLiteral("position")) : 0.0});
    }
    return notebooks;
}

std::optional<QString> NoteStoreCore::loadNotebookName(const QString& notebookId) {
    const auto rows = crdt().query(
        QStringLiteral("SELECT name FROM notebooks WHERE id = ?1 AND is_deleted = 0"), {notebookId});
    if (rows.empty()) return std::nullopt;
    return rows.front().text(QStringLiteral("name"));
}

QList<Folder> NoteStoreCore::loadFolders(const QString& notebookId, bool includeTrashed) {
    const QString trashCondition = includeTrashed ? QString() : QStringLiteral(" AND deleted_at IS NULL");
    const auto rows =
        crdt().query(QStringLiteral("SELECT id, notebook_id, parent_id, name, deleted_at FROM folders "
                                    "WHERE notebook_id = ?1 AND is_deleted = 0%1 ORDER BY position")
                         .arg(trashCondition),
                     {notebookId});
    QList<Folder> folders;
    for (const SqlRow& row : rows) folders.append(folderFromRow(row));
    return folders;
}

QList<Folder> NoteStoreCore::loadAllLiveFolders() {
    const auto rows =
        crdt().query(QStringLiteral("SELECT id, notebook_id, parent_id, name, deleted_at FROM folders "
                                    "WHERE is_deleted = 0 ORDER BY position"));
    QList<Folder> folders;
    for (const SqlRow& row : rows) folders.append(folderFromRow(row));
    return folders;
}

std::optional<Folder> NoteStoreCore::loadLiveFolder(const QString& folderId) {
    const auto rows =
        crdt().query(QStringLiteral("SELECT id, notebook_id, parent_id, name, deleted_at FROM folders "
                                    "WHERE id = ?1 AND is_deleted = 0"),
                     {folderId});
    if (rows.empty()) return std::nullopt;
    return folderFromRow(rows.front());
}

QStringList NoteStoreCore::loadFolderSubtree(const QString& folderId, bool includeTrashed) {
    const std::optional<Folder> folder = loadLiveFolder(folderId);
    if (!folder) return {};
    return foldertree::subtreeIds(loadFolders(folder->notebookId, includeTrashed), folderId);
}

QString NoteStoreCore::insertNotebook(CrdtExecutor& tx, const QString& name) {
    const QString id = newId();
    tx.execute(
        QStringLiteral("INSERT INTO notebooks (id, name, position, created_at) VALUES (?1, ?2, ?3, ?4)"),
        {id, name, loadNextPosition(QStringLiteral("notebooks")), nowMs()});
    return id;
}

QString NoteStoreCore::insertFolder(CrdtExecutor& tx, const QString& notebookId, const QString& name,
                                    const std::optional<QString>& parentId) {
    const QString id = newId();
    tx.execute(QStringLiteral("INSERT INTO folders (id, notebook_id, parent_id, name, position) "
                              "VALUES (?1, ?2, ?3, ?4, ?5)"),
               {id, notebookId, textOrNull(parentId), name, loadNextPosition(QStringLiteral("folders"))});
    return id;
}

void NoteStoreCore::setFoldersDeletedAt(CrdtExecutor& tx, const QStringList& folderIds,
                                        std::optional<qint64> deletedAt) {
    executeInRuns(tx, QStringLiteral("UPDATE folders SET deleted_at = ?1 WHERE id IN (%1)"), folderIds,
                  {deletedAt ? SqlValue(*deletedAt) : SqlValue()});
}

void NoteStoreCore::rehomeNotesInFolders(CrdtExecutor& tx, const QStringList& folderIds,
                                         const QString& notebookId) {
    executeInRuns(tx, QStringLiteral("UPDATE notes SET notebook_id = ?1 WHERE folder_id IN (%1)"), folderIds,
                  {notebookId});
}

void NoteStoreCore::purgeNotes(CrdtExecutor& tx, const QStringList& noteIds) {
    forEachIdRun(noteIds, [&](const QStringList& run) {
        const QString in = numberedPlaceholders(1, int(run.size()));
        const std::vector<SqlValue> args(run.begin(), run.end());
        tx.executeRaw(
            QStringLiteral("DELETE FROM notes_fts WHERE rowid IN (SELECT rowid FROM notes WHERE id IN (%1))")
                .arg(in),
            args);
        tx.execute(QStringLiteral("DELETE FROM note_blocks WHERE note_id IN (%1)").arg(in), args);
        tx.execute(QStringLiteral("DELETE FROM note_versions WHERE note_id IN (%1)").arg(in), args);
        tx.execute(QStringLiteral("DELETE FROM notes WHERE id IN (%1)").arg(in), args);
    });
}

void NoteStoreCore::deleteNotebookRows(CrdtExecutor& tx, const QString& notebookId) {
    purgeNotes(tx, treesql::ids(crdt().query(
                       QStringLiteral("SELECT id FROM notes WHERE notebook_id = ?1 AND is_deleted = 0"),
                       {notebookId})));
    tx.execute(QStringLiteral("DELETE FROM folders WHERE notebook_id = ?1"), {notebookId});
    tx.execute(QStringLiteral("DELETE FROM notebooks WHERE id = ?1"), {notebookId});
}

void NoteStoreCore::mergeNotebookInto(CrdtExecutor& tx, const QString& sourceId, const QString& targetId) {
    const auto folderKey = [](const std::optional<QString>& parentId, const QString& name) {
        return parentId.value_or(QString()) + QLatin1Char(' ') + nameKey(name);
    };

    // Same-named folders under the same (merged) parent become one; the later one wins a tie.
    QHash<QString, QString> targetByKey;
    for (const Folder& folder : loadFolders(targetId, false)) {
        targetByKey.insert(folderKey(folder.parentId, folder.name), folder.id);
    }
    QHash<QString, QString> merged;  // source folder id -> target folder id
    const auto mappedFolder = [&](const std::optional<QString>& sourceFolder) -> std::optional<QString> {
        if (!sourceFolder || !merged.contains(*sourceFolder)) return std::nullopt;
        return merged.value(*sourceFolder);
    };
    for (const Folder& folder : foldertree::parentsFirst(loadFolders(sourceId, false))) {
        const std::optional<QString> parent = mappedFolder(folder.parentId);
        const QString key = folderKey(parent, folder.name);
        if (!targetByKey.contains(key))
            targetByKey.insert(key, insertFolder(tx, targetId, folder.name, parent));
        merged.insert(folder.id, targetByKey.value(key));
    }

    const QList<Note> notes =
        loadNoteList(QStringLiteral("notes.notebook_id = ?1 AND ") + noterows::kInLiveFolder, {sourceId},
                     noterows::noteOrderBy(NoteSort::dateCreated, false));
    for (const Note& note : notes) {
        const std::optional<QString> folder = mappedFolder(note.folderId);
        const auto sameTitle = crdt().query(
            QStringLiteral("SELECT id FROM notes WHERE notebook_id = ?1 AND title = ?2 AND is_deleted = 0 "
                           "AND deleted_at IS NULL AND ") +
                (folder ? QStringLiteral("folder_id = ?3") : QStringLiteral("folder_id IS NULL")) +
                QStringLiteral(" LIMIT 1"),
            folder ? std::vector<SqlValue>{targetId, note.title, *folder}
                   : std::vector<SqlValue>{targetId, note.title});
        if (!sameTitle.empty() && sameTitle.front().text(QStringLiteral("id")) != note.id) {
            suffixTitle(tx, sameTitle.front().text(QStringLiteral("id")), notetreetexts::kSyncedNoteSuffix);
            suffixTitle(tx, note.id, notetreetexts::kLocalNoteSuffix);
        }
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1, folder_id = ?2 WHERE id = ?3"),
                   {targetId, textOrNull(folder), note.id});
    }

    const auto mappedOrKept = [&](const std::optional<QString>& sourceFolder) {
        const std::optional<QString> mapped = mappedFolder(sourceFolder);
        return mapped ? mapped : sourceFolder;
    };
    // What the lists above left behind (trashed folders, trashed notes and the notes in trashed
    // folders) comes along, hung under the merged folders where their parent was merged.
    for (const SqlRow& row :
         crdt().query(QStringLiteral("SELECT id, parent_id FROM folders "
                                     "WHERE notebook_id = ?1 AND is_deleted = 0 AND deleted_at IS NOT NULL"),
                      {sourceId})) {
        const std::optional<QString> parent = optionalText(row, QStringLiteral("parent_id"));
        tx.execute(QStringLiteral("UPDATE folders SET notebook_id = ?1, parent_id = ?2 WHERE id = ?3"),
                   {targetId, textOrNull(mappedOrKept(parent)), row.text(QStringLiteral("id"))});
    }
    for (const SqlRow& row : crdt().query(
             QStringLiteral("SELECT id, folder_id FROM notes WHERE notebook_id = ?1 AND is_deleted = 0"),
             {sourceId})) {
        const std::optional<QString> folder = optionalText(row, QStringLiteral("folder_id"));
        tx.execute(QStringLiteral("UPDATE notes SET notebook_id = ?1, folder_id = ?2 WHERE id = ?3"),
                   {targetId, textOrNull(mappedOrKept(folder)), row.text(QStringLiteral("id"))});
    }
}

void NoteStoreCore::suffixTitle(CrdtExecutor& tx, const QString& noteId, const QString& suffix) {
    const std::optional<Note> note = loadNote(noteId);
    if (!note || note->title.endsWith(suffix)) return;
    NoteUpdate update;
    update.title = note->title + QLatin1Char(' ') + suffix;
    applyUpdate(tx, noteId, update);
}

void NoteStoreCore::seedIfEmpty(CrdtExecutor& tx) {
    const qint64 live = crdt()
                            .query(QStringLiteral("SELECT COUNT(*) AS count FROM notebooks WHERE ") +
                                   noterows::kListedNotebooks)
                            .front()
                            .integer(QStringLiteral("count"));
    if (live < 1) insertNotebook(tx, notetreetexts::kDefaultNotebookName);
}

}  // namespace vellis
