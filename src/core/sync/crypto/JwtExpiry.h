#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vellis {

// The "exp" claim of an access token as a UTC instant, whole seconds; nothing when the token is
// not three dot-separated parts with a base64url JSON payload holding a numeric "exp". The
// signature is not checked: the expiry only times the refresh. Never throws.
std::optional<QDateTime> jwtExpiry(const QString& token) noexcept;

}  // namespace vellis
