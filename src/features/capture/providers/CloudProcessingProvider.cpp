#include "features/capture/providers/CloudProcessingProvider.h"

#include "base/framework/ProviderContainer.h"
#include "features/account/providers/AccountProviders.h"

namespace vellis {

const Provider<CloudProcessing> cloudProcessingProvider{
    "cloudProcessing",
    [](Ref& ref) -> std::shared_ptr<CloudProcessing> { return ref.watch(accountControllerProvider); }};

}  // namespace vellis
