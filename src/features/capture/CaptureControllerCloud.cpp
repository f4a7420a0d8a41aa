// The choice of the cloud road, and where a cloud recording goes when it stops.
#include "features/capture/CaptureController.h"

#include "core/framework/PreferencesStoreProvider.h"
#include "core/framework/ProviderContainer.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "standins/SyncStandIns.h"

namespace vellis {

bool CaptureController::useCloud() const {
    if (container().read(accountControllerProvider)->state().status != AccountStatus::signedIn) return false;
    if (!settings().cloudProcessingEnabled) return false;
    return cloudConsented(*container().read(preferencesStoreProvider));
}

QCoro::Task<> CaptureController::stopForCloud(StopRun& run) {
    // No cloud-processing client is part of this build: the recording is kept on its note and
    // saved for later, to be processed with "Generate from audio".
    co_await saveDeferred(run);
}

}  // namespace vellis
