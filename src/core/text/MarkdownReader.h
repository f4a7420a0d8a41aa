#pragma once

#include "core/data/model/NoteBlock.h"

#include <QList>
#include <QString>

namespace vellis {

struct ParsedMarkdown {
    QString title;
    QList<NoteBlock> blocks;  // each with a fresh id
};

// Reads Markdown into body blocks. With extractTitle, the first "# " line outside code becomes the
// title wherever it stands; otherwise (and when there is none) the title is the first block's
// text, or "Untitled" for an empty body.
ParsedMarkdown parseMarkdown(const QString& text, bool extractTitle = true);

}  // namespace vellis
