#pragma once

#include <QString>

#include <optional>

namespace vellis {

// The full-text MATCH expression for what a person typed: every blank-separated piece becomes a
// quoted prefix phrase ("piece"*), so every piece must match and nothing typed is ever read as
// query syntax (quotes, operators, parentheses, NEAR, column filters). A NUL counts as a blank.
// None when nothing is left after trimming.
std::optional<QString> ftsMatchExpression(const QString& query);

}  // namespace vellis
