#include "core/data/model/Note.h"

#include "core/data/model/TextTrim.h"

#include <algorithm>
#include <map>

namespace vellis {

namespace {

constexpr int kMaxListIndent = 4;

bool isListItem(NoteBlockType type) {
    return type == NoteBlockType::bullet || type == NoteBlockType::numbered;
}

// Stored indents come from other devices too; holding them to the model's range keeps a damaged
// row from producing a huge run of blanks.
int listIndent(const NoteBlock& block) {
    return std::clamp(block.indent, 0, kMaxListIndent);
}

int headingLevel(const NoteBlock& block) {
    const int level = block.indent == 0 ? 2 : block.indent;
    return std::clamp(level, 1, 4);
}

void dropFrom(std::map<int, int>& numbers, int indent) {
    numbers.erase(numbers.lower_bound(indent), numbers.end());
}

}  // namespace

QString Note::markdown() const {
    return markdown(blocks);
}

QString Note::markdown(const QList<NoteBlock>& blocks) {
    QString out;
    std::map<int, int> runningNumbers;  // indent -> last number written at that indent
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const NoteBlock& block = blocks.at(i);
        switch (block.type) {
            case NoteBlockType::heading:
                out += QString(headingLevel(block), QLatin1Char('#')) + QLatin1Char(' ') + block.text +
                       QLatin1String("\n\n");
                runningNumbers.clear();
                break;
            case NoteBlockType::paragraph:
                out += block.text + QLatin1String("\n\n");
                runningNumbers.clear();
                break;
            case NoteBlockType::bullet: {
                const int indent = listIndent(block);
                dropFrom(runningNumbers, indent);
                out += QString(indent * 2, QLatin1Char(' ')) + QLatin1String("- ") + block.text +
                       QLatin1Char('\n');
                break;
            }
            case NoteBlockType::numbered: {
                const int indent = listIndent(block);
                dropFrom(runningNumbers, indent + 1);
                const int number = ++runningNumbers[indent];
                out += QString(indent * 2, QLatin1Char(' ')) + QString::number(number) + QLatin1String(". ") +
                       block.text + QLatin1Char('\n');
                break;
            }
            case NoteBlockType::quote:
                out += QLatin1String("> ") + block.text + QLatin1String("\n\n");
                runningNumbers.clear();
                break;
            case NoteBlockType::code: {
                const CodeParts parts = NoteBlock::splitCode(block.text);
                out += QLatin1String("```") + parts.language + QLatin1Char('\n') + parts.code +
                       QLatin1String("\n```\n\n");
                runningNumbers.clear();
                break;
            }
            case NoteBlockType::divider:
                out += QLatin1String("---\n\n");
                runningNumbers.clear();
                break;
        }
        // Consecutive list items of either kind form one list; any other block ends it.
        if (isListItem(block.type)) {
            const bool nextIsListItem = i + 1 < blocks.size() && isListItem(blocks.at(i + 1).type);
            if (!nextIsListItem) out += QLatin1Char('\n');
        }
    }
    return trimmedEnd(out);
}

}  // namespace vellis
