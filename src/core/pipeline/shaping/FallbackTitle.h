#pragma once

#include "core/data/model/NoteBlock.h"

#include <QList>
#include <QString>

namespace vellis {

// The title of a note that has nothing to be named by.
inline const QString newNoteTitle = QStringLiteral("New note");

// A title from the body itself, for when nothing better is at hand: the first 8 words of the
// first block with a non-blank first line, cut at 60 characters with "…"; "New note" for an empty
// body.
QString fallbackTitle(const QList<NoteBlock>& blocks);

}  // namespace vellis
