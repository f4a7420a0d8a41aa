#include "features/capture/downloads/ModelPromptController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/capture/StoredFlag.h"

namespace vellis {
namespace {

const QString promptedKey = QStringLiteral("models_download_prompted");

}  // namespace

ModelPromptController::ModelPromptController(std::shared_ptr<PreferencesStore> store)
    : StateHolder<bool>(false), _store(std::move(store)) {
    // An unreadable flag leaves the initial false; wasPrompted() decides on its own read.
    setState(readStoredFlag(*_store, promptedKey, false));
}

bool ModelPromptController::wasPrompted() {
    const PreferencesStore::CheckedRead read = _store->readChecked(promptedKey);
    if (read.failed) return true;
    const bool prompted = readStoredFlag(*_store, promptedKey, true);
    setState(prompted);
    return prompted;
}

void ModelPromptController::markShown() {
    setState(true);
    _store->writeValue(promptedKey, true);
}

const Provider<ModelPromptController> modelPromptShownProvider{
    "modelPromptShown",
    [](Ref& ref) { return std::make_shared<ModelPromptController>(ref.watch(preferencesStoreProvider)); }};

}  // namespace vellis
