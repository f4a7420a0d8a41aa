#pragma once

#include "base/framework/PreferencesStoreProvider.h"
#include "features/notes/providers/SortController.h"

namespace vellis {

inline const Provider<NoteSortController> noteSortProvider{
    "noteSort",
    [](Ref& ref) { return std::make_shared<NoteSortController>(ref.watch(preferencesStoreProvider)); }};
inline const Provider<NotebookSortController> notebookSortProvider{
    "notebookSort",
    [](Ref& ref) { return std::make_shared<NotebookSortController>(ref.watch(preferencesStoreProvider)); }};

}  // namespace vellis
