#pragma once

// Stand-ins for entries of other subsystems that the root view and the menu bar use: the
// add sheet (notes interface). The dormant updater is this platform's real one.
// Each is replaced by the real entry of the same name. The folder import is the note store's own.

#include "core/framework/Provider.h"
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

// The sheet that adds a note, notebook or import; opened with no notebook and no folder.
class AddSheet {
public:
    virtual ~AddSheet() = default;
    virtual void show(QWidget*) {}
};

inline const Provider<AutoUpdateController> autoUpdateControllerProvider{
    "autoUpdateController", [](Ref&) { return std::make_shared<AutoUpdateController>(); }};
inline const Provider<AddSheet> addSheetProvider{"addSheet",
                                                 [](Ref&) { return std::make_shared<AddSheet>(); }};

}  // namespace vellis
