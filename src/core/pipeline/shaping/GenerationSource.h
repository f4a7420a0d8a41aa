#pragma once

#include "core/pipeline/shaping/NoteStyle.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// One shaped form of a note as a regeneration sees it: its style and the texts of its blocks.
struct ShapedRendition {
    NoteStyle style = NoteStyle::Outline;
    QStringList blockTexts;
};

// The text a regeneration shapes into targetStyle: prose always comes from the transcript; an
// outline comes from the note's prose rendition (the current one, else the alternate one) when
// there is one, and from the transcript otherwise.
QString generationSource(const ShapedRendition& current, const std::optional<ShapedRendition>& alternate,
                         NoteStyle targetStyle, const QString& transcript);

}  // namespace vellis
