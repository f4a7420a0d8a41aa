#pragma once

namespace vellis {

// The two forms a note is shaped in. Stored by name; anything but "prose" reads as outline.
enum class NoteStyle { Outline, Prose };

}  // namespace vellis
