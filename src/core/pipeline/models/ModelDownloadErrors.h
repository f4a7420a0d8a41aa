#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// The owner cancelled the download; told apart from every other failure.
VELLIS_DECLARE_ERROR(DownloadCancelledException, VellisError);

// The host could not be reached, answered with an error status, or the transfer went wrong.
class ModelDownloadException : public VellisError {
public:
    enum class Reason {
        hostUnreachable,  // no answer at all: connection refused, unknown name, failed TLS
        httpError,        // an error status
        stalled,          // no byte for the stall limit
        tooLarge,         // more bytes than the file may have
        incomplete,       // the body ended or broke off before its announced length
    };

    explicit ModelDownloadException(const QString& message, Reason reason = Reason::hostUnreachable,
                                    int httpStatus = 0)
        : VellisError(message), _reason(reason), _httpStatus(httpStatus) {}

    const char* typeName() const override { return "ModelDownloadException"; }
    Reason reason() const { return _reason; }
    // The status of an httpError, else 0.
    int httpStatus() const { return _httpStatus; }

private:
    Reason _reason;
    int _httpStatus;
};

// A model file could not be read, written or moved.
class ModelFileException : public VellisError {
public:
    explicit ModelFileException(const QString& message, bool isDiskFull = false)
        : VellisError(message), _isDiskFull(isDiskFull) {}

    const char* typeName() const override { return "ModelFileException"; }
    // The file system ran out of space (or of the user's quota).
    bool isDiskFull() const { return _isDiskFull; }

private:
    bool _isDiskFull;
};

// The manifest's JSON is malformed or not of the expected shape.
VELLIS_DECLARE_ERROR(ModelManifestFormatException, VellisError);

}  // namespace vellis
