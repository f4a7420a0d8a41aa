#pragma once

#include "base/framework/PreferenceTable.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"
#include "core/data/model/NoteSort.h"

#include <memory>

namespace vellis {

// Where one list's sort and its direction are stored; the sort's row says what it is before
// anything was chosen.
struct SortRows {
    const PreferenceRow& sort;
    const PreferenceRow& ascending;
};

// The sort of one kind of list, persisted as the sort's name and a direction flag. It starts with
// the stored pair, or the default one for what is missing or unknown; a choice is shown at once
// and stored.
class SortController : public StateHolder<NoteSortOrder> {
public:
    SortController(std::shared_ptr<PreferencesStore> store, SortRows rows);

    // The current sort again flips the direction; another sort starts in its own default direction.
    void select(NoteSort sort);
    // Saves the pair as given (committing a manual order sets manual, ascending).
    void set(NoteSort sort, bool ascending);

private:
    static NoteSortOrder readStored(PreferencesStore& store, SortRows rows);
    void save(NoteSortOrder order);

    std::shared_ptr<PreferencesStore> _store;
    SortRows _rows;
};

inline constexpr SortRows noteSortRows{prefs::noteSort, prefs::noteSortAscending};
inline constexpr SortRows notebookSortRows{prefs::notebookSort, prefs::notebookSortAscending};

// The sort of note lists.
class NoteSortController : public SortController {
public:
    explicit NoteSortController(std::shared_ptr<PreferencesStore> store)
        : SortController(std::move(store), noteSortRows) {}
};

// The sort of the notebook list.
class NotebookSortController : public SortController {
public:
    explicit NotebookSortController(std::shared_ptr<PreferencesStore> store)
        : SortController(std::move(store), notebookSortRows) {}
};

}  // namespace vellis
