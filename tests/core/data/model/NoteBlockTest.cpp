/*
 * Pins the text conventions inside a note block and the names under which types, styles and sort
 * orders are stored. A code block carries its language in the first line of its text and a task
 * carries its box at the start, so splitting, joining and ticking are all string work. Name
 * lookups are case-sensitive: unknown block types and styles fall back to a default, while an
 * unknown sort name gives nothing.
 */
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteBlockType.h"
#include "core/data/model/NoteSort.h"
#include "core/data/model/NoteStyle.h"

#include <gtest/gtest.h>

using namespace vellis;

TEST(NoteBlockCode, SplitsLanguageLineFromCode) {
    struct Case {
        QString text;
        CodeParts expected;
    };
    // Expected parts are code first, then language. The split is at the first line break; the
    // language is trimmed, the code keeps its blanks. Without a break the whole text is code.
    const Case cases[] = {
        {"python\nprint(1)\nprint(2)", {"print(1)\nprint(2)", "python"}},
        {"  rust \n  let x = 1;", {"  let x = 1;", "rust"}},
        {"no line break", {"no line break", ""}},
        {"\ncode only", {"code only", ""}},
        {"", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(NoteBlock::splitCode(c.text), c.expected) << c.text.toStdString();
}

TEST(NoteBlockCode, JoinThenSplitGivesBackLanguageAndCode) {
    // joinCode takes the language first, the reverse of the order in CodeParts.
    const QString joined = NoteBlock::joinCode("js", "a\n\n  b");
    EXPECT_EQ(joined, "js\na\n\n  b");
    EXPECT_EQ(NoteBlock::splitCode(joined), (CodeParts{"a\n\n  b", "js"}));
}

TEST(NoteBlockTask, RecognisesTheTaskPatternOnly) {
    struct Case {
        QString text;
        std::optional<TaskItem> expected;
    };
    // The box must open the text, and at most one blank or tab after it is dropped, so a second
    // blank stays in the task text. A line break anywhere rules a task out.
    const Case cases[] = {
        {"[ ] buy milk", TaskItem{false, "buy milk"}},
        {"[x] done", TaskItem{true, "done"}},
        {"[X]done", TaskItem{true, "done"}},
        {"[ ]  two blanks", TaskItem{false, " two blanks"}},
        {"[ ]", TaskItem{false, ""}},
        {"[x]\tafter a tab", TaskItem{true, "after a tab"}},
        {"[x] a\nmore", std::nullopt},
        {"[y] no", std::nullopt},
        {" [x] leading blank", std::nullopt},
        {"[]", std::nullopt},
        {"plain", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NoteBlock::asTask(c.text), c.expected) << c.text.toStdString();
}

TEST(NoteBlockTask, SetTaskCheckedWritesTheBoxAndKeepsTheTaskText) {
    // Plain text gains a box, an existing box is replaced, and "[X]buy" comes out in the normal
    // form with a small x and one blank.
    EXPECT_EQ(NoteBlock::setTaskChecked("buy milk", true), "[x] buy milk");
    EXPECT_EQ(NoteBlock::setTaskChecked("[x] buy milk", false), "[ ] buy milk");
    EXPECT_EQ(NoteBlock::setTaskChecked("[X]buy milk", true), "[x] buy milk");
    // Not a task because of the line break, so the whole text follows the new box.
    EXPECT_EQ(NoteBlock::setTaskChecked("[x] a\nb", false), "[ ] [x] a\nb");
}

TEST(StoredNames, BlockTypesAndStylesReadBackAndUnknownNamesFallBack) {
    for (NoteBlockType type :
         {NoteBlockType::heading, NoteBlockType::paragraph, NoteBlockType::bullet, NoteBlockType::numbered,
          NoteBlockType::quote, NoteBlockType::code, NoteBlockType::divider}) {
        EXPECT_EQ(noteBlockTypeFromName(noteBlockTypeName(type)), type);
    }
    EXPECT_EQ(noteBlockTypeName(NoteBlockType::numbered), "numbered");
    // Even "Heading" is unknown, since case counts.
    for (const char* unknown : {"table", "Heading", "", "image"}) {
        EXPECT_EQ(noteBlockTypeFromName(unknown), NoteBlockType::paragraph) << unknown;
    }

    EXPECT_EQ(noteStyleName(NoteStyle::prose), "prose");
    EXPECT_EQ(noteStyleFromName("prose"), NoteStyle::prose);
    for (const char* other : {"outline", "Prose", "", "essay"}) {
        EXPECT_EQ(noteStyleFromName(other), NoteStyle::outline) << other;
    }
}

TEST(NoteSortOrder, SameSortFlipsAnotherStartsInItsDefaultDirection) {
    // Picking the current sort again flips the flag. Switching to another ignores the old flag:
    // title and manual start with true, dateModified with false.
    const NoteSortOrder start{NoteSort::dateCreated, false};
    EXPECT_EQ(start.selecting(NoteSort::dateCreated), (NoteSortOrder{NoteSort::dateCreated, true}));
    EXPECT_EQ(start.selecting(NoteSort::title), (NoteSortOrder{NoteSort::title, true}));
    EXPECT_EQ(start.selecting(NoteSort::manual), (NoteSortOrder{NoteSort::manual, true}));
    const NoteSortOrder byTitle{NoteSort::title, true};
    EXPECT_EQ(byTitle.selecting(NoteSort::dateModified), (NoteSortOrder{NoteSort::dateModified, false}));
    EXPECT_EQ(byTitle.selecting(NoteSort::title), (NoteSortOrder{NoteSort::title, false}));

    EXPECT_EQ(noteSortFromName(noteSortName(NoteSort::dateModified)), NoteSort::dateModified);
    EXPECT_EQ(noteSortFromName("DateCreated"), std::nullopt);
}
