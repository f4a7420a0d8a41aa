#include "core/data/model/NoteBlockType.h"

#include <array>
#include <utility>

namespace vellis {

namespace {
constexpr std::array<std::pair<NoteBlockType, const char*>, 7> kNames{{
    {NoteBlockType::heading, "heading"},
    {NoteBlockType::paragraph, "paragraph"},
    {NoteBlockType::bullet, "bullet"},
    {NoteBlockType::numbered, "numbered"},
    {NoteBlockType::quote, "quote"},
    {NoteBlockType::code, "code"},
    {NoteBlockType::divider, "divider"},
}};
}  // namespace

QString noteBlockTypeName(NoteBlockType type) {
    for (const auto& [value, name] : kNames) {
        if (value == type) return QString::fromLatin1(name);
    }
    return QStringLiteral("paragraph");
}

NoteBlockType noteBlockTypeFromName(const QString& name) {
    for (const auto& [value, text] : kNames) {
        if (name == QLatin1String(text)) return value;
    }
    return NoteBlockType::paragraph;
}

}  // namespace vellis
