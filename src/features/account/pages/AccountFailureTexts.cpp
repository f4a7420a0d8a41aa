#include "features/account/pages/AccountFailureTexts.h"

#include "features/account/pages/AccountPageTexts.h"

namespace vellis {

QString describeAccountFailure(const SyncApiException& failure,
                               const std::optional<QString>& unauthorizedText) {
    const int status = failure.statusCode();
    if (status == 401 && unauthorizedText) return *unauthorizedText;
    if (status == 0) return accounttexts::networkError;
    if (status == 429) return accounttexts::tooManyAttempts;
    if (status == 503) return accounttexts::verificationUnavailable;
    return failure.error();
}

}  // namespace vellis
