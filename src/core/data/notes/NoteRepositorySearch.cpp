#include "core/data/notes/FtsQuery.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NoteRows.h"

namespace vellis {

namespace {

constexpr int kSearchLimit = 100;

}  // namespace

QCoro::Task<QList<Note>> NoteRepository::search(QString query) {
    const std::optional<QString> expression = ftsMatchExpression(query);
    if (!expression) co_return QList<Note>{};
    co_return co_await read([this, match = *expression] {
        const auto rows =
            _crdt.query(QStringLiteral("SELECT %1 FROM notes_fts JOIN notes ON notes.id = notes_fts.note_id "
                                       "WHERE notes_fts MATCH ?1 AND %2 ORDER BY notes_fts.rank LIMIT %3")
                            .arg(noterows::kListColumns, noterows::kVisible)
                            .arg(kSearchLimit),
                        {match});
        const QDateTime now = nowLocal();
        QList<Note> notes;
        notes.reserve(qsizetype(rows.size()));
        for (const SqlRow& row : rows) notes.append(noterows::buildListNote(row, now));
        return notes;
    });
}

}  // namespace vellis
