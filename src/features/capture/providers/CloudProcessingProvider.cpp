#include "features/capture/providers/CloudProcessingProvider.h"

#include "core/framework/ProviderContainer.h"
#include "core/sync/SyncApiException.h"

namespace vellis {
namespace {

// Until the account's client serves these calls, every one fails as if the service were
// unreachable, which capture already handles by keeping the note pending.
class UnreachableCloudProcessing final : public CloudProcessing {
public:
    QCoro::Task<ZovEstimate> zovEstimate() override {
        throw unreachable();
        co_return ZovEstimate{};
    }
    QCoro::Task<> processCloudTranscribe(CloudTranscribeArgs) override {
        throw unreachable();
        co_return;
    }
    QCoro::Task<> processCloudStructure(CloudStructureArgs) override {
        throw unreachable();
        co_return;
    }

private:
    static SyncApiException unreachable() {
        return SyncApiException(0, QStringLiteral("network error: cloud processing is not available"));
    }
};

}  // namespace

const Provider<CloudProcessing> cloudProcessingProvider{
    "cloudProcessing", [](Ref&) { return std::make_shared<UnreachableCloudProcessing>(); }};

}  // namespace vellis
