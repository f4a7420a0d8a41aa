#pragma once

#include "base/framework/ProviderContainer.h"
#include "features/notes/player/RecordingSources.h"

namespace vellis {

// The recording section's sources in the running program: the recording on this device, the
// restore from the recording backup, and the backup facts derived from the backup's phase and
// the capture setting that keeps recordings. The facts follow both for as long as they live.
RecordingSources recordingSourcesFrom(ProviderContainer& container);

}  // namespace vellis
