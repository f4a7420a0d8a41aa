#pragma once

#include "core/data/model/NoteBlock.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellis {

// What one block of a note body is drawn as.
enum class BlockViewKind { heading, paragraph, bullet, task, numbered, quote, code, divider };

// One block read for drawing: its kind and everything the view needs beyond the theme.
struct BlockPlan {
    BlockViewKind kind = BlockViewKind::paragraph;
    QString blockId;
    QString text;          // heading: entities decoded; task: the label; code: the code
    int indent = 0;        // list nesting as drawn, 0 to 4
    int headingLevel = 0;  // 1 to 4
    int number = 0;        // numbered items
    bool checked = false;  // tasks
    bool dropCap = false;  // the first paragraph of a note shown with a drop cap
    QString language;      // code: the declared language as written (trimmed)
    QString label;         // code: the language as shown, in lower case; empty shows none
    bool quoteJoinsPrevious = false;
    bool quoteJoinsNext = false;

    bool operator==(const BlockPlan&) const = default;
};

// One pass over the blocks: numbering per indent, heading levels, task items, quote runs, code
// parts and which paragraph carries the drop cap. Any indent and any text are accepted.
QList<BlockPlan> planNoteBlocks(const QList<NoteBlock>& blocks, bool dropCap);

// The characters the block's view lets a person select and copy, as that view gives them (inline
// marks dropped); none for a block that shows no text. Known without building the view.
std::optional<QString> selectableTextOf(const BlockPlan& plan);

// A heading's level from its indent: 0 is the default level 2, others are clamped to 1 to 4.
int headingLevelOf(int indent);

}  // namespace vellis
