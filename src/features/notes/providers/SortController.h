#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "core/data/model/NoteSort.h"

#include <memory>

namespace vellis {

// Where one list's sort is stored and what it is before anything was chosen.
struct SortKeys {
    const char* sortKey;
    const char* ascendingKey;
    NoteSort defaultSort;
};

// The sort of one kind of list, persisted as the sort's name and a direction flag. It starts with
// the stored pair, or the default one for what is missing or unknown; a choice is shown at once
// and stored.
class SortController : public StateHolder<NoteSortOrder> {
public:
    SortController(std::shared_ptr<PreferencesStore> store, SortKeys keys);

    // The current sort again flips the direction; another sort starts in its own default direction.
    void select(NoteSort sort);
    // Saves the pair as given (committing a manual order sets manual, ascending).
    void set(NoteSort sort, bool ascending);

private:
    static NoteSortOrder readStored(PreferencesStore& store, SortKeys keys);
    void save(NoteSortOrder order);

    std::shared_ptr<PreferencesStore> _store;
    SortKeys _keys;
};

inline constexpr SortKeys noteSortKeys{"notes_sort", "notes_sort_asc", NoteSort::dateCreated};
inline constexpr SortKeys notebookSortKeys{"notebooks_sort", "notebooks_sort_asc", NoteSort::manual};

// The sort of note lists.
class NoteSortController : public SortController {
public:
    explicit NoteSortController(std::shared_ptr<PreferencesStore> store)
        : SortController(std::move(store), noteSortKeys) {}
};

// The sort of the notebook list.
class NotebookSortController : public SortController {
public:
    explicit NotebookSortController(std::shared_ptr<PreferencesStore> store)
        : SortController(std::move(store), notebookSortKeys) {}
};

}  // namespace vellis
