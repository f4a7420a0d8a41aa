#pragma once

#include <QByteArray>
#include <QString>

namespace vellis {

// An identifier that comes from outside (the service, a synced row) written as exactly one URL
// path segment: "/", "?", "#", "%" and every other byte outside letters, digits and "-._~" are
// percent-encoded, so it can neither add a segment nor a query. A UUID is unchanged. The empty
// identifier and the dot segments "." and ".." name no resource (a URL resolves them to another
// path whatever their encoding) and are refused.
QByteArray encodedPathSegment(const QString& identifier);

}  // namespace vellis
