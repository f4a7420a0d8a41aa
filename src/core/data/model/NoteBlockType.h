#pragma once

#include <QString>

namespace vellis {

// Kinds of body blocks. Stored by name, so the names are part of the database and the sync format.
enum class NoteBlockType { heading, paragraph, bullet, numbered, quote, code, divider };

QString noteBlockTypeName(NoteBlockType type);

// Any name that is not one of the seven (a newer peer's kind, a damaged row) reads as paragraph,
// so the text is still shown.
NoteBlockType noteBlockTypeFromName(const QString& name);

}  // namespace vellis
