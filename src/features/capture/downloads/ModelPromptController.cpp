#include "features/capture/downloads/ModelPromptController.h"

#include "base/framework/PreferencesStoreProvider.h"

namespace vellis {

ModelPromptController::ModelPromptController(std::shared_ptr<PreferencesStore> store)
    : StateHolder<bool>(false), _store(std::move(store)) {
    // An unreadable flag leaves the initial false; wasPrompted() decides on its own read.
    const PreferenceRead stored = _store->read(prefs::modelsDownloadPrompted);
    if (stored.outcome == PreferenceRead::Outcome::stored) setState(stored.value.toBool());
}

bool ModelPromptController::wasPrompted() {
    const PreferenceRead stored = _store->read(prefs::modelsDownloadPrompted);
    if (stored.outcome == PreferenceRead::Outcome::unreadable) return true;
    const bool prompted = stored.value.toBool();
    setState(prompted);
    return prompted;
}

void ModelPromptController::markShown() {
    setState(true);
    _store->set(prefs::modelsDownloadPrompted, true);
}

const Provider<ModelPromptController> modelPromptShownProvider{
    "modelPromptShown",
    [](Ref& ref) { return std::make_shared<ModelPromptController>(ref.watch(preferencesStoreProvider)); }};

}  // namespace vellis
