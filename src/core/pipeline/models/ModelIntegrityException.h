#pragma once

#include "core/framework/VellisError.h"

namespace vellis {

// A model file, the manifest or its signature failed a check. The text is
// "ModelIntegrityException: " followed by the message.
class ModelIntegrityException : public VellisError {
public:
    explicit ModelIntegrityException(const QString& message)
        : VellisError(QStringLiteral("ModelIntegrityException: ") + message), _detail(message) {}

    const char* typeName() const override { return "ModelIntegrityException"; }
    const QString& detail() const { return _detail; }

private:
    QString _detail;
};

}  // namespace vellis
