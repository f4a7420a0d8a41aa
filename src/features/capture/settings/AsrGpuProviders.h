#pragma once

#include "base/framework/ProviderContainer.h"
#include "base/framework/StateHolder.h"

#include <QList>

namespace vellis {

// A GPU that could run speech recognition. This platform lists none, so it has no fields yet.
struct AsrGpu {
    bool operator==(const AsrGpu&) const = default;
};

// Whether a change of the transcription GPU waits for a restart; nothing sets it on this platform.
class AsrGpuRestartPendingController : public StateHolder<bool> {
public:
    AsrGpuRestartPendingController() : StateHolder(false) {}
};

// The GPUs usable for transcription: always none on this platform.
extern const AsyncProvider<QList<AsrGpu>> asrGpusProvider;
extern const Provider<AsrGpuRestartPendingController> asrGpuRestartPendingProvider;

}  // namespace vellis
