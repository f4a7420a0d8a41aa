#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// A model file, the manifest or its signature failed a check. The text is
// "ModelIntegrityException: " followed by the message.
class ModelIntegrityException : public VellisError {
public:
    enum class Check {
        manifestFetch,  // the manifest or its signature could not be fetched
        manifestTrust,  // the manifest was refused: bad signature, or larger than a manifest can be
        manifestEntry,  // the manifest lists no such file
        fileDigest,     // the file's SHA-256 differs from the manifest's
    };

    explicit ModelIntegrityException(const QString& message, Check failed = Check::fileDigest)
        : VellisError(QStringLiteral("ModelIntegrityException: ") + message),
          _detail(message),
          _failed(failed) {}

    const char* typeName() const override { return "ModelIntegrityException"; }
    const QString& detail() const { return _detail; }
    Check failedCheck() const { return _failed; }

private:
    QString _detail;
    Check _failed;
};

}  // namespace vellis
