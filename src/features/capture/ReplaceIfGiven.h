#pragma once

#include <optional>

namespace vellis {

// The step of a copyWith: a given value replaces the field, a missing one keeps it. An optional
// field therefore cannot be cleared this way.
template <class T>
void replaceIfGiven(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

template <class T>
void replaceIfGiven(std::optional<T>& field, const std::optional<T>& value) {
    if (value) field = value;
}

}  // namespace vellis
