#pragma once

#include "base/framework/PreferencesStore.h"
#include "base/framework/Provider.h"
#include "base/framework/StateHolder.h"

#include <memory>

namespace vellis {

// Whether the first-run download prompt was shown (prefs::modelsDownloadPrompted).
class ModelPromptController : public StateHolder<bool> {
public:
    explicit ModelPromptController(std::shared_ptr<PreferencesStore> store);

    // The stored flag; a store that cannot be read counts as shown, so the prompt never nags.
    bool wasPrompted();
    // A failed write is ignored.
    void markShown();

private:
    std::shared_ptr<PreferencesStore> _store;
};

extern const Provider<ModelPromptController> modelPromptShownProvider;

}  // namespace vellis
