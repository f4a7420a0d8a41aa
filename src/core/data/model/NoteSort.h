#pragma once

#include <QString>

#include <optional>

namespace vellis {

// Orderings offered for note and notebook lists; always used together with a direction.
enum class NoteSort { dateCreated, dateModified, title, manual };

QString noteSortName(NoteSort sort);
std::optional<NoteSort> noteSortFromName(const QString& name);

// Title and manual order read naturally upwards; dates read newest first.
bool noteSortDefaultAscending(NoteSort sort);

// A sort with its direction, as the list controllers hold it.
struct NoteSortOrder {
    NoteSort sort = NoteSort::dateCreated;
    bool ascending = false;

    // Choosing the current sort again flips the direction; another sort starts in its own default.
    NoteSortOrder selecting(NoteSort next) const;

    bool operator==(const NoteSortOrder&) const = default;
};

}  // namespace vellis
