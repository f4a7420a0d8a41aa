#include "features/capture/LeaveHintController.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/capture/StoredFlag.h"

namespace vellis {

LeaveHintController::LeaveHintController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(false), _store(std::move(store)) {}

bool LeaveHintController::wasShown() const {
    return readStoredFlag(*_store, QString::fromLatin1(key), true);
}

void LeaveHintController::markShown() {
    setState(true);
    _store->writeValue(QString::fromLatin1(key), true);
}

const Provider<LeaveHintController> leaveHintProvider{
    "leaveHint",
    [](Ref& ref) { return std::make_shared<LeaveHintController>(ref.watch(preferencesStoreProvider)); }};

}  // namespace vellis
