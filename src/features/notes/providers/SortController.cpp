#include "features/notes/providers/SortController.h"

#include "core/framework/RunDetached.h"

namespace vellis {
namespace {

NoteSortOrder defaultOrder(NoteSort sort) {
    return {sort, noteSortDefaultAscending(sort)};
}

}  // namespace

SortController::SortController(std::shared_ptr<PreferencesStore> store, SortKeys keys)
    : StateHolder(defaultOrder(keys.defaultSort)), _store(std::move(store)), _keys(keys) {
    runDetached(load(QPointer<SortController>(this), _store, _keys));
}

void SortController::select(NoteSort sort) {
    save(state().selecting(sort));
}

void SortController::set(NoteSort sort, bool ascending) {
    save({sort, ascending});
}

void SortController::save(NoteSortOrder order) {
    _userSet = true;
    setState(order);
    runDetached(
        [](std::shared_ptr<PreferencesStore> store, SortKeys keys, NoteSortOrder value) -> QCoro::Task<> {
            co_await store->writeValue(QString::fromLatin1(keys.sortKey), noteSortName(value.sort));
            co_await store->writeValue(QString::fromLatin1(keys.ascendingKey), value.ascending);
        }(_store, _keys, order));
}

QCoro::Task<> SortController::load(QPointer<SortController> self, std::shared_ptr<PreferencesStore> store,
                                   SortKeys keys) {
    const QString name = co_await store->readValue<QString>(QString::fromLatin1(keys.sortKey), QString());
    const NoteSort sort = noteSortFromName(name).value_or(keys.defaultSort);
    const bool ascending = co_await store->readValue<bool>(QString::fromLatin1(keys.ascendingKey),
                                                           noteSortDefaultAscending(sort));
    if (!self) co_return;
    self->_loaded = true;
    if (!self->_userSet) self->setState({sort, ascending});
}

}  // namespace vellis
