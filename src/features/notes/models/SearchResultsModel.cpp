#include "features/notes/models/SearchResultsModel.h"

#include "core/data/notes/NoteReadTables.h"

namespace vellis {

SearchResultsModel::SearchResultsModel(std::shared_ptr<OpenNoteStore> store, QString query, QObject* parent)
    : NoteRowsModel(std::move(store), notereads::search(), parent), _query(std::move(query)) {
    load();
}

void SearchResultsModel::setQuery(QString query) {
    if (query == _query) return;
    _query = std::move(query);
    load();
}

void SearchResultsModel::load() {
    setLoad([query = _query](OpenNoteStore& store) -> QCoro::Task<QList<Note>> {
        if (query.trimmed().isEmpty()) return []() -> QCoro::Task<QList<Note>> { co_return {}; }();
        return store.repositories.search->search(query);
    });
}

}  // namespace vellis
