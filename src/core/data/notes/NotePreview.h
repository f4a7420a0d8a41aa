#pragma once

#include "core/data/model/NoteBlock.h"

#include <QList>
#include <QString>

namespace vellis {

// Longest preview kept whole, in UTF-16 code units.
inline constexpr int kNotePreviewLength = 120;

// The short text lists show under a note's title: its first paragraph (else its first block)
// without a task marker or Markdown emphasis characters, cut to kNotePreviewLength.
QString notePreview(const QList<NoteBlock>& blocks);

}  // namespace vellis
