#pragma once

#include "core/sync/SyncApiException.h"

#include <QString>

#include <optional>

namespace vellis {

// The error line for a failed account-service call, first match wins: the page's own 401 text
// when it has one, the network text for no answer, the texts for 429 and 503, else what the
// service said.
QString describeAccountFailure(const SyncApiException& failure,
                               const std::optional<QString>& unauthorizedText = std::nullopt);

}  // namespace vellis
