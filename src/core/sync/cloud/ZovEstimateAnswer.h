#pragma once

#include "core/sync/cloud/ZovEstimate.h"

#include <nlohmann/json.hpp>

namespace vellis {

// The estimate answer read leniently: a line that is not an object, and a field that is absent or
// null, read as zeros. A field that is present but not a number fails with SyncApiTypeError.
ZovEstimate zovEstimateFromAnswer(const nlohmann::ordered_json& answer);

}  // namespace vellis
