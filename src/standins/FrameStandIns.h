#pragma once

// Entries of other subsystems that the root view and the menu bar use. The dormant updater is
// this platform's real one; the add sheet and the folder import are the notes interface's own.

#include "base/framework/Provider.h"
#include "features/notes/add/AddSheetEntry.h"
#include "features/notes/providers/FolderImportProviders.h"

#include <memory>

class QWidget;

namespace vellis {

// Dormant on this platform: built and kept alive, does nothing.
class AutoUpdateController {
public:
    virtual ~AutoUpdateController() = default;
    virtual void launchStep() {}
};

inline const Provider<AutoUpdateController> autoUpdateControllerProvider{
    "autoUpdateController", [](Ref&) { return std::make_shared<AutoUpdateController>(); }};

}  // namespace vellis
