/*
 * Fixes the Markdown that a list of blocks turns into, spacing included. Blocks are parted by an
 * empty line, except that neighbouring list items, bulleted or numbered, follow each other
 * directly. Numbers are not stored in the blocks but counted while writing, separately for each
 * indent.
 */
#include "core/data/model/Note.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {
// The id stays empty because it does not show in the output.
NoteBlock block(NoteBlockType type, const QString& text, int indent = 0) {
    return {"", type, text, indent};
}
}  // namespace

TEST(NoteMarkdown, WritesEveryBlockKind) {
    struct Case {
        const char* name;
        QList<NoteBlock> blocks;
        QString expected;
    };
    using T = NoteBlockType;
    // For a heading, indent is the level: 0 reads as 2 and 7 is held to 4. For list items it is
    // the depth, two blanks each. A bullet ends the numbering at its own depth and below, so 1, 2,
    // bullet is followed by 1 again, while deeper items leave the outer count running.
    const Case cases[] = {
        {"heading level 0 reads as 2", {block(T::heading, "Plan", 0)}, "## Plan"},
        {"heading levels 1 and 7", {block(T::heading, "A", 1), block(T::heading, "B", 7)}, "# A\n\n#### B"},
        {"paragraphs", {block(T::paragraph, "one"), block(T::paragraph, "two")}, "one\n\ntwo"},
        {"quote keeps its lines together", {block(T::quote, "a\nb")}, "> a\nb"},
        {"code with language", {block(T::code, "py\nx = 1\ny = 2")}, "```py\nx = 1\ny = 2\n```"},
        {"code without line break", {block(T::code, "x = 1")}, "```\nx = 1\n```"},
        {"divider",
         {block(T::paragraph, "a"), block(T::divider, ""), block(T::paragraph, "b")},
         "a\n\n---\n\nb"},
        {"task bullets",
         {block(T::bullet, "[x] done"), block(T::bullet, "[ ] open")},
         "- [x] done\n- [ ] open"},
        {"list then paragraph gets an empty line",
         {block(T::bullet, "a"), block(T::bullet, "b", 1), block(T::paragraph, "p")},
         "- a\n  - b\n\np"},
        {"bullets and numbers form one list",
         {block(T::numbered, "a"), block(T::numbered, "b"), block(T::bullet, "c"), block(T::numbered, "d")},
         "1. a\n2. b\n- c\n1. d"},
        {"inner numbering restarts, outer continues",
         {block(T::numbered, "a"), block(T::numbered, "b", 1), block(T::numbered, "c", 1),
          block(T::numbered, "d")},
         "1. a\n  1. b\n  2. c\n2. d"},
        {"a paragraph restarts numbering",
         {block(T::numbered, "a"), block(T::paragraph, "p"), block(T::numbered, "b")},
         "1. a\n\np\n\n1. b"},
        {"a shallower bullet drops deeper numbers",
         {block(T::numbered, "a", 1), block(T::numbered, "b", 1), block(T::bullet, "c"),
          block(T::numbered, "d", 1)},
         "  1. a\n  2. b\n- c\n  1. d"},
        {"trailing whitespace of the text is removed", {block(T::paragraph, "end  \n ")}, "end"},
        {"empty body", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Note::markdown(c.blocks), c.expected) << c.name;
}

TEST(NoteMarkdown, HoldsStoredListIndentsToTheModelsRange) {
    // A damaged or foreign row must not turn into an enormous run of blanks.
    using T = NoteBlockType;
    // The depth is held to 0 through 4: a billion gives eight blanks and -3 gives none.
    EXPECT_EQ(Note::markdown({block(T::bullet, "deep", 1000000000), block(T::numbered, "neg", -3)}),
              "        - deep\n1. neg");
}

TEST(NoteMarkdown, NoteUsesItsBlocksAndLeavesTheTitleOut) {
    // The member function passes on the blocks alone, so a caller who wants the title must add it.
    Note note;
    note.title = "Title";
    note.blocks = {block(NoteBlockType::paragraph, "Body")};
    EXPECT_EQ(note.markdown(), "Body");
}
