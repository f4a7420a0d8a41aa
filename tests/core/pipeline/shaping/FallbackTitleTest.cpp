#include "core/pipeline/shaping/FallbackTitle.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

QList<NoteBlock> blocksOf(const QStringList& texts) {
    QList<NoteBlock> blocks;
    for (const QString& text : texts)
        blocks.append(NoteBlock{.type = NoteBlockType::paragraph, .text = text});
    return blocks;
}

TEST(FallbackTitle, TakesTheFirstEightWordsOfTheFirstNonBlankLineAndCutsAtSixtyCharacters) {
    const QString twentyWords =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty";
    struct Case {
        const char* name;
        QStringList blocks;
        QString title;
    };
    const Case cases[] = {
        {"twenty words", {twentyWords}, "one two three four five six seven eight"},
        {"blank blocks are skipped", {"", "   \n  ", "  Short\tline  here \nsecond line"}, "Short line here"},
        {"only the first line of a block", {"\n  first line\nsecond"}, "first line"},
        // Eight long words: the first 60 characters, trailing blank removed, then "…".
        {"long words",
         {"internationalization characteristically counterrevolutionaries incomprehensibilities "
          "a b c d"},
         "internationalization characteristically counterrevolutionari…"},
        {"cut right after a word",
         {QString("a").repeated(29) + " " + QString("b").repeated(30) + " tail words"},
         QString("a").repeated(29) + " " + QString("b").repeated(30) + "…"},
        {"a cut at a blank drops it",
         {QString("a").repeated(59) + " " + QString("b").repeated(10)},
         QString("a").repeated(59) + "…"},
        {"nothing to name it by", {"", " "}, "New note"},
        {"no blocks", {}, "New note"},
    };
    for (const Case& c : cases) EXPECT_EQ(fallbackTitle(blocksOf(c.blocks)), c.title) << c.name;
}

}  // namespace
}  // namespace vellis
