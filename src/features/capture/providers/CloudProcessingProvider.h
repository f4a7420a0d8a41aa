#pragma once

#include "base/framework/Provider.h"
#include "core/sync/cloud/CloudProcessing.h"

namespace vellis {

// The cloud-processing operations capture calls: the account's. Tests override it with a scripted
// service.
extern const Provider<CloudProcessing> cloudProcessingProvider;

}  // namespace vellis
