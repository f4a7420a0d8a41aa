#include "ui/widgets/note/NoteBlockPlan.h"

#include "core/text/InlineRuns.h"

#include <algorithm>
#include <map>

namespace vellis {

namespace {

constexpr int kDeepestIndent = 4;

// The last number used at each indent while a run of list items lasts.
class ListCounters {
public:
    void clear() { _last.clear(); }

    int nextNumber(int indent) {
        const int number = (_last.count(indent) ? _last[indent] : 0) + 1;
        _last[indent] = number;
        _last.erase(_last.upper_bound(indent), _last.end());
        return number;
    }

    void endBulletAt(int indent) { _last.erase(_last.lower_bound(indent), _last.end()); }

private:
    std::map<int, int> _last;
};

bool isQuote(const QList<NoteBlock>& blocks, qsizetype index) {
    return index >= 0 && index < blocks.size() && blocks[index].type == NoteBlockType::quote;
}

}  // namespace

std::optional<QString> selectableTextOf(const BlockPlan& plan) {
    switch (plan.kind) {
        case BlockViewKind::divider:
            return std::nullopt;
        case BlockViewKind::heading:
        case BlockViewKind::code:
            return plan.text;
        case BlockViewKind::paragraph:
        case BlockViewKind::bullet:
        case BlockViewKind::task:
        case BlockViewKind::numbered:
        case BlockViewKind::quote:
            break;
    }
    QString text;
    for (const StyledRun& run : parseInlineRuns(plan.text)) text += run.text;
    return text;
}

int headingLevelOf(int indent) {
    if (indent == 0) return 2;
    return std::clamp(indent, 1, kDeepestIndent);
}

QList<BlockPlan> planNoteBlocks(const QList<NoteBlock>& blocks, bool dropCap) {
    QList<BlockPlan> plans;
    plans.reserve(blocks.size());
    ListCounters counters;
    bool firstParagraphAhead = true;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const NoteBlock& block = blocks[i];
        BlockPlan plan;
        plan.blockId = block.id;
        plan.text = block.text;
        plan.indent = std::clamp(block.indent, 0, kDeepestIndent);
        switch (block.type) {
            case NoteBlockType::numbered:
                plan.kind = BlockViewKind::numbered;
                plan.number = counters.nextNumber(block.indent);
                break;
            case NoteBlockType::bullet:
                counters.endBulletAt(block.indent);
                if (const std::optional<TaskItem> task = NoteBlock::asTask(block.text)) {
                    plan.kind = BlockViewKind::task;
                    plan.checked = task->checked;
                    plan.text = task->text;
                } else {
                    plan.kind = BlockViewKind::bullet;
                }
                break;
            case NoteBlockType::heading:
                counters.clear();
                plan.kind = BlockViewKind::heading;
                plan.headingLevel = headingLevelOf(block.indent);
                plan.text = decodeEntities(block.text);
                break;
            case NoteBlockType::paragraph:
                counters.clear();
                plan.kind = BlockViewKind::paragraph;
                plan.dropCap = dropCap && firstParagraphAhead && !block.text.isEmpty();
                firstParagraphAhead = false;
                break;
            case NoteBlockType::quote:
                counters.clear();
                plan.kind = BlockViewKind::quote;
                plan.quoteJoinsPrevious = isQuote(blocks, i - 1);
                plan.quoteJoinsNext = isQuote(blocks, i + 1);
                break;
            case NoteBlockType::code: {
                counters.clear();
                plan.kind = BlockViewKind::code;
                const CodeParts parts = NoteBlock::splitCode(block.text);
                plan.text = parts.code;
                plan.language = parts.language;
                plan.label = parts.language.toLower();
                break;
            }
            case NoteBlockType::divider:
                counters.clear();
                plan.kind = BlockViewKind::divider;
                break;
        }
        plans.append(std::move(plan));
    }
    return plans;
}

}  // namespace vellis
