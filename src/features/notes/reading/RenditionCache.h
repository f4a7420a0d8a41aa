#pragma once

#include "core/data/model/Note.h"
#include "core/data/notes/NoteUpdate.h"

#include <map>
#include <optional>

namespace vellis {

// One style's generated form of a note, as the reading pane keeps it for switching back.
struct Rendition {
    QList<NoteBlock> blocks;
    QStringList summary;
    QString title;
};

using RenditionCache = std::map<NoteStyle, Rendition>;

// What the format toggle does for a note and a wanted style.
struct StyleSwitch {
    enum class Kind { nothing, write, regenerate };
    Kind kind = Kind::nothing;
    NoteUpdate update;  // for write
};

// Forgets every kept rendition once any of them no longer matches what the note holds for its
// style (its current form, or its alternate generation), so an edit or a regeneration made since
// is never overwritten by an older form. Block ids do not count: the store gives new ones.
void dropStaleRenditions(RenditionCache& cache, const Note& note);

// Keeps the note's current form and its alternate generation under their styles, never replacing
// a kept one; then, when the wanted style is kept, the write that shows it (keeping the current
// title and making the form left behind the alternate generation), else a regeneration.
StyleSwitch planStyleSwitch(RenditionCache& cache, const Note& note, NoteStyle style);

}  // namespace vellis
