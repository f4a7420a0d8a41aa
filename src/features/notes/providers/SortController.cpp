#include "features/notes/providers/SortController.h"

namespace vellis {

SortController::SortController(std::shared_ptr<PreferencesStore> store, SortKeys keys)
    : StateHolder(readStored(*store, keys)), _store(std::move(store)), _keys(keys) {}

NoteSortOrder SortController::readStored(PreferencesStore& store, SortKeys keys) {
    const QString name = store.readValue<QString>(QString::fromLatin1(keys.sortKey), QString());
    const NoteSort sort = noteSortFromName(name).value_or(keys.defaultSort);
    const bool ascending =
        store.readValue<bool>(QString::fromLatin1(keys.ascendingKey), noteSortDefaultAscending(sort));
    return {sort, ascending};
}

void SortController::select(NoteSort sort) {
    save(state().selecting(sort));
}

void SortController::set(NoteSort sort, bool ascending) {
    save({sort, ascending});
}

void SortController::save(NoteSortOrder order) {
    setState(order);
    _store->writeValue(QString::fromLatin1(_keys.sortKey), noteSortName(order.sort));
    _store->writeValue(QString::fromLatin1(_keys.ascendingKey), order.ascending);
}

}  // namespace vellis
