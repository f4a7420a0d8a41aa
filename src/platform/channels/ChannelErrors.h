#pragma once

#include "base/framework/VellisError.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace vellis {

// The other side has no handler for the method (or no host is installed at all). Callers that
// may run without a host tell this apart from a real failure.
class MissingImplementationError : public VellisError {
public:
    MissingImplementationError(const QString& channel, const QString& method);
    const char* typeName() const override { return "MissingImplementationError"; }
};

// A failure the other side reports: a code, an optional message and optional details.
class PlatformException : public VellisError {
public:
    PlatformException(QString code, std::optional<QString> message = std::nullopt, QVariant details = {});
    const char* typeName() const override { return "PlatformException"; }

    const QString& code() const { return _code; }
    const std::optional<QString>& platformMessage() const { return _message; }
    const QVariant& details() const { return _details; }
    // The details as text: empty when there are none, JSON for maps and lists.
    QString detailsText() const;

private:
    QString _code;
    std::optional<QString> _message;
    QVariant _details;
};

}  // namespace vellis
