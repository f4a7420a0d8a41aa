#pragma once

#include "base/framework/ProviderContainer.h"
#include "features/notes/providers/FolderImportController.h"

namespace vellis {

// Kept for the whole run (the root view watches it), so every screen's banner shows one import.
inline const Provider<FolderImportController> folderImportControllerProvider{
    "folderImportController", [](Ref&) { return std::make_shared<FolderImportController>(); }};

}  // namespace vellis
