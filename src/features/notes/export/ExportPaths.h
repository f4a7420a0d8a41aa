#pragma once

#include "base/framework/VellisError.h"

#include <QString>

namespace vellis {

// An export that cannot go on; its message is shown to the person on the toast's second line.
class ExportError : public VellisError {
public:
    using VellisError::VellisError;
    const char* typeName() const override { return "ExportError"; }
};

// Whether a relative export path stays where it is put: non-empty parts joined by "/", none of
// them "." or "..", not absolute, and no character that a cleaned export name cannot hold
// (isForbiddenInExportName).
bool isSafeExportPath(const QString& path);

// The last part of a path: back slashes read as "/", one trailing "/" dropped, the text after the
// last "/" (all of it when there is none).
QString exportBasename(const QString& path);

}  // namespace vellis
