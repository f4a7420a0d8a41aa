#pragma once

#include "base/framework/EnumNames.h"

#include <QString>

#include <optional>
#include <utility>

namespace vellis {

// Where the library opens at launch.
enum class LaunchShelf { allNotebooks, lastUsed, specificNotebook };

template <>
struct EnumNames<LaunchShelf> {
    static constexpr std::pair<LaunchShelf, const char*> table[] = {
        {LaunchShelf::allNotebooks, "allNotebooks"},
        {LaunchShelf::lastUsed, "lastUsed"},
        {LaunchShelf::specificNotebook, "specificNotebook"}};
};

struct LaunchPreferences {
    LaunchShelf shelf = LaunchShelf::allNotebooks;
    std::optional<QString> specificNotebookId;
    // The last notebook screen opened; may be the all-notes view's id.
    std::optional<QString> lastNotebookId;

    // Replaces only the fields given; a field cannot be cleared this way.
    LaunchPreferences copyWith(std::optional<LaunchShelf> nextShelf,
                               std::optional<QString> nextSpecific = std::nullopt,
                               std::optional<QString> nextLast = std::nullopt) const {
        return {nextShelf.value_or(shelf), nextSpecific ? nextSpecific : specificNotebookId,
                nextLast ? nextLast : lastNotebookId};
    }

    bool operator==(const LaunchPreferences&) const = default;
};

}  // namespace vellis
