#include "features/notes/notebook/LevelRows.h"

#include "core/data/notes/FolderTree.h"
#include "features/notes/notebook/NotebookTexts.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vellis {

bool NoteLevel::isAll() const {
    return notebookId == QLatin1String(notebooktexts::allId);
}

QString NoteLevel::key() const {
    return notebookId + QLatin1Char('/') + folderId.value_or(QStringLiteral("null"));
}

bool NoteLevel::holds(const Note& note) const {
    return isAll() || note.folderId == folderId;
}

QString LevelRow::key() const {
    switch (kind) {
        case Kind::folder:
            return QStringLiteral("folder:") + folder.id;
        case Kind::note:
            return noteKey(note.id);
        case Kind::emptyHint:
            break;
    }
    return QStringLiteral("hint");
}

QString LevelRow::noteKey(const QString& noteId) {
    return QStringLiteral("note:") + noteId;
}

namespace level {
namespace {

LevelRow hintRow() {
    return LevelRow{};
}

QList<LevelRow> folderRows(const NoteLevel& level, const QList<Note>& notes, const QList<Folder>& folders) {
    QList<LevelRow> rows;
    for (const Folder& folder : folders) {
        if (folder.parentId != level.folderId) continue;
        LevelRow row;
        row.kind = LevelRow::Kind::folder;
        row.folder = folder;
        row.count = folderNoteCount(folder.id, notes, folders);
        rows << row;
    }
    return rows;
}

LevelRow noteRow(const Note& note) {
    LevelRow row;
    row.kind = LevelRow::Kind::note;
    row.note = note;
    return row;
}

}  // namespace

int folderNoteCount(const QString& folderId, const QList<Note>& notes, const QList<Folder>& folders) {
    const QStringList subtree = foldertree::subtreeIds(folders, folderId);
    const QSet<QString> ids(subtree.begin(), subtree.end());
    return int(std::count_if(notes.begin(), notes.end(), [&](const Note& note) {
        return note.folderId && ids.contains(*note.folderId);
    }));
}

QList<LevelRow> rows(const NoteLevel& level, const QList<Note>& notes, const QList<Folder>& folders) {
    QList<LevelRow> rows;
    if (!level.isAll()) rows = folderRows(level, notes, folders);
    for (const Note& note : notes)
        if (level.holds(note)) rows << noteRow(note);
    if (rows.isEmpty()) rows << hintRow();
    return rows;
}

QStringList navigationOrder(const NoteLevel& level, const QList<Note>& notes) {
    QStringList order;
    for (const Note& note : notes)
        if (level.holds(note)) order << note.id;
    return order;
}

QStringList idsByPosition(const NoteLevel& level, const QList<Note>& notes) {
    QList<const Note*> held;
    for (const Note& note : notes)
        if (level.holds(note)) held << &note;
    // Equal positions keep their list order.
    std::sort(held.begin(), held.end(), [&](const Note* a, const Note* b) {
        return a->position != b->position ? a->position < b->position : a < b;
    });
    QStringList ids;
    for (const Note* note : held) ids << note->id;
    return ids;
}

QList<LevelRow> manualRows(const NoteLevel& level, const QStringList& ids, const QList<Note>& notes,
                           const QList<Folder>& folders) {
    QList<LevelRow> rows = folderRows(level, notes, folders);
    QHash<QString, const Note*> byId;
    for (const Note& note : notes)
        if (level.holds(note)) byId.insert(note.id, &note);
    for (const QString& id : ids)
        if (const Note* note = byId.value(id)) rows << noteRow(*note);
    if (rows.isEmpty()) rows << hintRow();
    return rows;
}

QString title(const NoteLevel& level, const std::optional<QString>& notebookName,
              const QList<Folder>& folders) {
    if (level.folderId) {
        for (const Folder& folder : folders)
            if (folder.id == *level.folderId) return folder.name;
        return QString::fromUtf8(notebooktexts::folderFallback);
    }
    if (notebookName) return *notebookName;
    return level.isAll() ? QString::fromUtf8(notebooktexts::allNotesTitle) : QString();
}

QString searchHint(const NoteLevel& level, const QString& title) {
    if (level.isAll()) return QString::fromUtf8(notebooktexts::searchAll);
    return QString::fromUtf8(notebooktexts::searchInPrefix) + title;
}

}  // namespace level

}  // namespace vellis
