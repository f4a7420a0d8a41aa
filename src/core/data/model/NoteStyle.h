#pragma once

#include <QString>

namespace vellis {

// The two shapes a generated note can take. Stored by name.
enum class NoteStyle { outline, prose };

QString noteStyleName(NoteStyle style);

// Only the exact name "prose" reads as prose; everything else falls back to outline.
NoteStyle noteStyleFromName(const QString& name);

}  // namespace vellis
