#pragma once

#include "base/framework/LaunchPreferences.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"

#include <memory>
#include <optional>

namespace vellis {

// Where the library opens at launch. It starts with the stored choice; each setter shows the
// new value at once and stores it.
class LaunchPreferencesController : public StateHolder<LaunchPreferences> {
public:
    static constexpr const char* shelfKey = "launch_shelf";
    static constexpr const char* specificNotebookKey = "launch_specific_notebook";
    static constexpr const char* lastNotebookKey = "launch_last_notebook";

    explicit LaunchPreferencesController(std::shared_ptr<PreferencesStore> store);

    // The notebook to open, or nothing for the notebook list.
    std::optional<QString> resolveLaunchTarget() const;

    void setShelf(LaunchShelf shelf);
    void setSpecificNotebook(const QString& id);
    // Not a choice of the user's: the notebook screen records where the user last was.
    void recordLastNotebook(const QString& id);

private:
    static LaunchPreferences readStored(PreferencesStore& store);
    void write(const char* key, const QString& value);

    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
