#include "features/capture/LeaveHintController.h"

#include "base/framework/PreferencesStoreProvider.h"

namespace vellis {

LeaveHintController::LeaveHintController(std::shared_ptr<PreferencesStore> store)
    : StateHolder(false), _store(std::move(store)) {}

bool LeaveHintController::wasShown() const {
    return _store->value(prefs::captureLeaveHintSeen).toBool();
}

void LeaveHintController::markShown() {
    setState(true);
    _store->set(prefs::captureLeaveHintSeen, true);
}

const Provider<LeaveHintController> leaveHintProvider{
    "leaveHint",
    [](Ref& ref) { return std::make_shared<LeaveHintController>(ref.watch(preferencesStoreProvider)); }};

}  // namespace vellis
