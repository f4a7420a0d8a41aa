#pragma once

#include "core/sync/SyncApiException.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellis {

// The error line for a failed account-service call, first match wins: the page's own 401 text
// when it has one, the network text for no answer, the texts for 429 and 503, else what the
// service said.
QString describeAccountFailure(const SyncApiException& failure,
                               const std::optional<QString>& unauthorizedText = std::nullopt);

// The error line for the exception being handled; call it only inside a catch block. The account
// service's refusals are worded by `describe`, anything else is "something went wrong".
QString describeCurrentFailure(const std::function<QString(const SyncApiException&)>& describe);

// Recovering with the recovery key: 401 is a key of another account, 400 an account without one.
QString describeRecoverFailure(const SyncApiException& failure);

// Resetting the account. The code rows ("invalid_code", 404) belong to the step that sends the code
// back; asking for a code has none.
QString describeResetFailure(const SyncApiException& failure, bool codeStep);

// Changing the password: only the network text is the page's own.
QString describeChangePasswordFailure(const SyncApiException& failure);

// Deleting the account: a refused password says that nothing happened.
QString describeDeleteFailure(const SyncApiException& failure);

}  // namespace vellis
