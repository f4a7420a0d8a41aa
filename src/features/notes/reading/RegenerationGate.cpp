#include "features/notes/reading/RegenerationGate.h"

#include "base/framework/ProviderContainer.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"

#include <QPointer>

namespace vellis {

namespace {

class ContainerGate final : public RegenerationGate {
public:
    explicit ContainerGate(ProviderContainer& container) : _container(&container) {}

    bool isSignedIn() override {
        return _container &&
               _container->read(accountControllerProvider)->state().status == AccountStatus::signedIn;
    }
    bool cloudAvailable() override {
        return isSignedIn() && _container->read(captureSettingsProvider)->state().cloudProcessingEnabled;
    }
    QCoro::Task<bool> modelsDownloaded() override {
        if (!_container) co_return false;
        co_return _container->read(modelServiceProvider)->modelsDownloaded();
    }

private:
    QPointer<ProviderContainer> _container;
};

}  // namespace

const Provider<RegenerationGate> regenerationGateProvider{
    "regenerationGate", [](Ref& ref) { return std::make_shared<ContainerGate>(ref.container()); }};

}  // namespace vellis
