#pragma once

#include <QString>

namespace vellis {

// Drops trailing whitespace with the same Unicode-aware notion of whitespace as QString::trimmed.
QString trimmedEnd(const QString& text);

}  // namespace vellis
