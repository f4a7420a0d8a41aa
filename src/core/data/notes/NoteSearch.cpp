#include "core/data/notes/NoteSearch.h"

#include "core/data/notes/FtsQuery.h"
#include "core/data/notes/NoteRows.h"
#include "core/data/notes/NoteStoreCore.h"

namespace vellis {

namespace {

constexpr int kSearchLimit = 100;

QCoro::Task<QList<Note>> noNotes() {
    co_return QList<Note>{};
}

}  // namespace

NoteSearch::NoteSearch(std::shared_ptr<NoteStoreCore> core) : _core(std::move(core)) {}

QCoro::Task<QList<Note>> NoteSearch::search(QString query) {
    const std::optional<QString> expression = ftsMatchExpression(query);
    // Nothing to look for: answered without a database job.
    if (!expression) return noNotes();
    return _core->read([match = *expression](NoteStoreCore& core) {
        const auto rows = core.crdt().query(
            QStringLiteral("SELECT %1 FROM notes_fts JOIN notes ON notes.id = notes_fts.note_id "
                           "WHERE notes_fts MATCH ?1 AND %2 ORDER BY notes_fts.rank LIMIT %3")
                .arg(noterows::kListColumns, noterows::kVisible)
                .arg(kSearchLimit),
            {match});
        return noterows::buildListNotes(rows, core.nowLocal());
    });
}

}  // namespace vellis
