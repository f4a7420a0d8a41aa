#pragma once

#include "base/framework/VellisError.h"

#include <QString>

namespace vellis {

// The one failure of every account-service call: the HTTP status (0 when no answer arrived) and
// what the service or the connection said went wrong.
class SyncApiException : public VellisError {
public:
    SyncApiException(int statusCode, QString error);

    const char* typeName() const override { return "SyncApiException"; }

    int statusCode() const { return _statusCode; }
    const QString& error() const { return _error; }

    // The cloud service is busy for this account; with the global flag, for everyone.
    bool isZovBusy() const { return _statusCode == 429; }
    bool isZovBusyGlobal() const { return isZovBusy() && _error == QLatin1String("zov_busy_global"); }

private:
    int _statusCode;
    QString _error;
};

// A 2xx answer that is not a JSON object (or is longer than the caller allows).
VELLIS_DECLARE_ERROR(SyncApiFormatError, VellisError);
// A 2xx answer whose required field is missing or holds the wrong kind of value.
VELLIS_DECLARE_ERROR(SyncApiTypeError, VellisError);
// A caller's argument that no request may carry.
VELLIS_DECLARE_ERROR(SyncApiArgumentError, VellisError);
// The file to upload could not be read; nothing was sent.
VELLIS_DECLARE_ERROR(SyncApiFileError, VellisError);

}  // namespace vellis
