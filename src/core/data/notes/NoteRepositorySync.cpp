#include "core/data/database/NoteTables.h"
#include "core/data/notes/IdRuns.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteTreeTexts.h"
#include "core/data/notes/TreeSqlArgs.h"

#include <QSet>

namespace vellis {

namespace {

using noterows::kListedNotebooks;
using treesql::nameKey;

const QString kByPosition = QStringLiteral("position ASC");

}  // namespace

QCoro::Task<> NoteRepository::autoMergeOnSignIn(QStringList localNotebookIds) {
    return write([=, this](CrdtExecutor& tx) {
        const QSet<QString> local(localNotebookIds.begin(), localNotebookIds.end());
        // Groups in the order of their first member, members in notebook order.
        QStringList keys;
        QHash<QString, QList<Notebook>> groups;
        for (const Notebook& notebook : loadNotebooks(kListedNotebooks, kByPosition, true)) {
            const QString key = nameKey(notebook.name);
            if (!groups.contains(key)) keys << key;
            groups[key].append(notebook);
        }
        for (const QString& key : keys) {
            const QList<Notebook>& group = groups.value(key);
            if (group.size() < 2) continue;
            const Notebook* survivor = &group.front();
            for (const Notebook& member : group) {
                if (!local.contains(member.id)) {
                    survivor = &member;
                    break;
                }
            }
            for (const Notebook& member : group) {
                if (member.id == survivor->id) continue;
                mergeNotebookInto(tx, member.id, survivor->id);
                deleteNotebookRows(tx, member.id);
            }
        }
    });
}

QCoro::Task<> NoteRepository::keepSyncedSeparate(QStringList localNotebookIds) {
    return write([=, this](CrdtExecutor& tx) {
        const QSet<QString> local(localNotebookIds.begin(), localNotebookIds.end());
        const QList<Notebook> notebooks = loadNotebooks(kListedNotebooks, kByPosition, true);
        QSet<QString> localKeys;
        for (const Notebook& notebook : notebooks) {
            if (local.contains(notebook.id)) localKeys.insert(nameKey(notebook.name));
        }
        for (const Notebook& notebook : notebooks) {
            if (local.contains(notebook.id) || !localKeys.contains(nameKey(notebook.name))) continue;
            tx.execute(QStringLiteral("UPDATE notebooks SET name = ?1 WHERE id = ?2"),
                       {notebook.name + notetreetexts::kSyncedNotebookSuffix, notebook.id});
        }
    });
}

QCoro::Task<> NoteRepository::discardLocalNotes(QStringList localNotebookIds) {
    return write([=, this](CrdtExecutor& tx) {
        for (const QString& id : localNotebookIds) {
            tx.execute(QStringLiteral("UPDATE notebooks SET deleted_at = ?1 WHERE id = ?2"), {nowMs(), id});
        }
    });
}

QCoro::Task<bool> NoteRepository::hasNotesInNotebooks(QStringList notebookIds) {
    return read([=, this] {
        bool found = false;
        forEachIdRun(notebookIds, [&](const QStringList& run) {
            if (found) return;
            found = !crdt()
                         .query(QStringLiteral("SELECT 1 AS found FROM notes "
                                               "WHERE is_deleted = 0 AND notebook_id IN (%1) LIMIT 1")
                                    .arg(numberedPlaceholders(1, int(run.size()))),
                                std::vector<SqlValue>(run.begin(), run.end()))
                         .empty();
        });
        return found;
    });
}

QCoro::Task<> NoteRepository::removeNotebooks(QStringList notebookIds) {
    return write([=, this](CrdtExecutor& tx) {
        for (const QString& id : notebookIds) deleteNotebookRows(tx, id);
    });
}

QCoro::Task<> NoteRepository::rebuildFtsForNotes(QStringList noteIds) {
    return writeUnannounced({notetables::notesFts}, [=, this](CrdtExecutor& tx) {
        for (const QString& id : noteIds) {
            const auto note = crdt().query(
                QStringLiteral("SELECT title FROM notes WHERE id = ?1 AND is_deleted = 0"), {id});
            if (note.empty()) {
                tx.executeRaw(QStringLiteral("DELETE FROM notes_fts WHERE note_id = ?1"), {id});
            } else {
                writeFtsRow(tx, id, note.front().text(QStringLiteral("title")), loadBlocks(id));
            }
        }
    });
}

}  // namespace vellis
