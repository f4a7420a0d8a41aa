#include "TextTestSupport.h"
#include "core/text/FindReplace.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {

Note fullNote() {
    Note note;
    note.id = "n";
    note.title = "Cat notes";
    note.preview = "cat preview";
    note.blocks = {{"b1", NoteBlockType::heading, "cat facts", 1},
                   {"b2", NoteBlockType::bullet, "[ ] feed cat", 2}};
    note.summary = {"a cat", "no match"};
    note.altGeneration =
        AltGeneration{NoteStyle::prose, "cat prose", {{"", NoteBlockType::paragraph, "cat cat", 0}}, {"cat"}};
    note.rawTranscript = "the cat sat";
    return note;
}

}  // namespace

TEST(FindReplace, ReplacesLeftToRightWithoutOverlap) {
    struct Case {
        QString title;
        QString find;
        QString replace;
        int count;
        QString result;
    };
    const Case cases[] = {
        {"aaaa", "aa", "b", 2, "bb"},
        {"aaa", "aa", "b", 1, "ba"},
        {"banana", "a", "aa", 3, "baanaanaa"},
        {"x.y.z", ".", "$1\\0", 2, "x$1\\0y$1\\0z"},  // no pattern or group syntax
        {"a(b)*", "(b)*", "", 1, "a"},
        {"Cat cat CAT", "cat", "dog", 1, "Cat dog CAT"},  // case-sensitive
        {"nothing here", "zzz", "y", 0, "nothing here"},
    };
    for (const Case& c : cases) {
        Note note;
        note.title = c.title;
        const NoteReplacement result = replaceInNote(note, c.find, c.replace);
        EXPECT_EQ(result.count, c.count) << c.title.toStdString();
        EXPECT_EQ(result.title, c.result) << c.title.toStdString();
        EXPECT_EQ(countInNote(note, c.find), c.count) << c.title.toStdString();
    }
}

TEST(FindReplace, CoversEveryTextFieldAndLeavesTheRestAlone) {
    const Note note = fullNote();
    const NoteReplacement result = replaceInNote(note, "cat", "dog");
    EXPECT_EQ(result.count, 8);  // "Cat" in the title differs in case
    EXPECT_EQ(result.title, "Cat notes");
    EXPECT_EQ(result.blocks, (QList<NoteBlock>{{"b1", NoteBlockType::heading, "dog facts", 1},
                                               {"b2", NoteBlockType::bullet, "[ ] feed dog", 2}}));
    EXPECT_EQ(result.summary, (QStringList{"a dog", "no match"}));
    EXPECT_EQ(result.altGeneration,
              (AltGeneration{
                  NoteStyle::prose, "dog prose", {{"", NoteBlockType::paragraph, "dog dog", 0}}, {"dog"}}));
    EXPECT_EQ(result.rawTranscript, "the dog sat");
    EXPECT_EQ(countInNote(note, "cat"), 8);
}

TEST(FindReplace, AbsentFieldsStayAbsentAndNoMatchChangesNothing) {
    Note note = fullNote();
    note.rawTranscript.reset();
    note.altGeneration.reset();
    const NoteReplacement replaced = replaceInNote(note, "cat", "dog");
    EXPECT_EQ(replaced.rawTranscript, std::nullopt);
    EXPECT_EQ(replaced.altGeneration, std::nullopt);
    EXPECT_EQ(replaced.count, 3);

    const NoteReplacement unchanged{
        0, note.title, note.blocks, note.summary, note.altGeneration, note.rawTranscript};
    EXPECT_EQ(replaceInNote(note, "giraffe", "dog"), unchanged);
    EXPECT_EQ(replaceInNote(note, "", "dog"), unchanged);
    EXPECT_EQ(countInNote(note, ""), 0);
}
