/*
 * Chooses the error line a page shows for a failed call. The page-specific functions first test
 * for the answers that mean something special on their page, then hand over to a more general
 * function or use the service's own text. The first match returns, so a special case has to stand
 * before the general ones.
 */
#include "features/account/pages/AccountFailureTexts.h"

#include "features/account/pages/AccountPageTexts.h"

namespace vellis {

QString describeAccountFailure(const SyncApiException& failure,
                               const std::optional<QString>& unauthorizedText) {
    const int status = failure.statusCode();
    // Without a page text, a 401 passes the tests below and ends with the service's own words.
    if (status == 401 && unauthorizedText) return *unauthorizedText;
    if (status == 0) return accounttexts::networkError;
    if (status == 429) return accounttexts::tooManyAttempts;
    if (status == 503) return accounttexts::verificationUnavailable;
    return failure.error();
}

QString describeCurrentFailure(const std::function<QString(const SyncApiException&)>& describe) {
    try {
        // Rethrows the exception now being handled, to sort it by type. Outside a catch block this
        // would call std::terminate; an exception of a type not caught below travels on to the
        // caller.
        throw;
    } catch (const SyncApiException& failure) {
        return describe(failure);
    } catch (const std::exception&) {
        return accounttexts::somethingWentWrong;
    }
}

QString describeRecoverFailure(const SyncApiException& failure) {
    switch (failure.statusCode()) {
        case 401:
            return accounttexts::keyDoesNotMatch;
        case 400:
            return accounttexts::noRecoveryKeyOnFile;
        case 0:
            return accounttexts::networkError;
        default:
            return failure.error();
    }
}

QString describeResetFailure(const SyncApiException& failure, bool codeStep) {
    if (codeStep && failure.error() == u"invalid_code") return accounttexts::wrongCode;
    // Without codeStep a 404 skips this and gets the service's text from the general function.
    if (codeStep && failure.statusCode() == 404) return accounttexts::noAccountForEmail;
    return describeAccountFailure(failure);
}

QString describeChangePasswordFailure(const SyncApiException& failure) {
    return failure.statusCode() == 0 ? accounttexts::networkError : failure.error();
}

QString describeDeleteFailure(const SyncApiException& failure) {
    if (failure.error() == u"invalid_password") return accounttexts::wrongPasswordNothingDeleted;
    return describeChangePasswordFailure(failure);
}

}  // namespace vellis
