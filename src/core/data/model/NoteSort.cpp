#include "core/data/model/NoteSort.h"

#include <array>
#include <utility>

namespace vellis {

namespace {
constexpr std::array<std::pair<NoteSort, const char*>, 4> kNames{{
    {NoteSort::dateCreated, "dateCreated"},
    {NoteSort::dateModified, "dateModified"},
    {NoteSort::title, "title"},
    {NoteSort::manual, "manual"},
}};
}  // namespace

QString noteSortName(NoteSort sort) {
    for (const auto& [value, name] : kNames) {
        if (value == sort) return QString::fromLatin1(name);
    }
    return QStringLiteral("dateCreated");
}

std::optional<NoteSort> noteSortFromName(const QString& name) {
    for (const auto& [value, text] : kNames) {
        if (name == QLatin1String(text)) return value;
    }
    return std::nullopt;
}

bool noteSortDefaultAscending(NoteSort sort) {
    return sort == NoteSort::title || sort == NoteSort::manual;
}

NoteSortOrder NoteSortOrder::selecting(NoteSort next) const {
    if (next == sort) return {sort, !ascending};
    return {next, noteSortDefaultAscending(next)};
}

}  // namespace vellis
