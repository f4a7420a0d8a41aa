#pragma once

#include "core/data/model/JsonValues.h"
#include "core/data/model/NoteBlock.h"

#include <QList>

namespace vellis {

// The stored block-list form shared by versions and alternate generations:
// [{"type", "text", "indent"}, ...], block ids left out.
jsonio::Json blocksToJson(const QList<NoteBlock>& blocks);

// Reads an array of block objects; elements that are not objects are skipped. Throws
// DataFormatError on a value of the wrong type, so callers can refuse the whole list.
QList<NoteBlock> blocksFromJson(const jsonio::Json& array);

}  // namespace vellis
