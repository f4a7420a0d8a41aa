#pragma once

#include <QString>

#include <exception>

namespace vellis {

// A message that wraps a caught failure: the fixed first line, a line break, then the failure's
// text ("Unknown error" for something that is not a std::exception).
QString wrapFailure(const QString& firstLine, const std::exception_ptr& failure);

}  // namespace vellis
