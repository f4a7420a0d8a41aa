#include "features/capture/settings/AsrGpuProviders.h"

namespace vellis {

const AsyncProvider<QList<AsrGpu>> asrGpusProvider{
    "asrGpus", [](Ref&) -> QCoro::Task<QList<AsrGpu>> { co_return QList<AsrGpu>{}; }};

const Provider<AsrGpuRestartPendingController> asrGpuRestartPendingProvider{
    "asrGpuRestartPending", [](Ref&) { return std::make_shared<AsrGpuRestartPendingController>(); }};

}  // namespace vellis
