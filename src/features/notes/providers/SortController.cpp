#include "features/notes/providers/SortController.h"

namespace vellis {

SortController::SortController(std::shared_ptr<PreferencesStore> store, SortRows rows)
    : StateHolder(readStored(*store, rows)), _store(std::move(store)), _rows(rows) {}

NoteSortOrder SortController::readStored(PreferencesStore& store, SortRows rows) {
    // The row reads as a name it knows, its fallback included.
    const NoteSort sort = noteSortFromName(store.value(rows.sort).toString()).value_or(NoteSort::dateCreated);
    // No direction stored: the sort's own.
    const QVariant ascending = store.value(rows.ascending);
    return {sort, ascending.isNull() ? noteSortDefaultAscending(sort) : ascending.toBool()};
}

void SortController::select(NoteSort sort) {
    save(state().selecting(sort));
}

void SortController::set(NoteSort sort, bool ascending) {
    save({sort, ascending});
}

void SortController::save(NoteSortOrder order) {
    setState(order);
    _store->set(_rows.sort, noteSortName(order.sort));
    _store->set(_rows.ascending, order.ascending);
}

}  // namespace vellis
