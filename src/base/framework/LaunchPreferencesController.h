#pragma once

#include "base/framework/LaunchPreferences.h"
#include "base/framework/PreferencesStore.h"
#include "base/framework/StateHolder.h"

#include <memory>
#include <optional>

namespace vellis {

// Where the library opens at launch (prefs::launchShelf, launchSpecificNotebook,
// launchLastNotebook). It starts with the stored choice; each setter shows the new value at once
// and stores it.
class LaunchPreferencesController : public StateHolder<LaunchPreferences> {
public:
    explicit LaunchPreferencesController(std::shared_ptr<PreferencesStore> store);

    // The notebook to open, or nothing for the notebook list.
    std::optional<QString> resolveLaunchTarget() const;

    void setShelf(LaunchShelf shelf);
    void setSpecificNotebook(const QString& id);
    // Not a choice of the user's: the notebook screen records where the user last was.
    void recordLastNotebook(const QString& id);

private:
    static LaunchPreferences readStored(PreferencesStore& store);

    std::shared_ptr<PreferencesStore> _store;
};

}  // namespace vellis
