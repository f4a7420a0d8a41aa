/*
 * Checks the wording for trashed items: how long ago something was trashed, what is asked before
 * it is deleted for good, and how notes are counted. The functions get the current time, name and
 * count as arguments, so fixed values give fixed texts.
 */
#include "features/notes/trash/TrashLabels.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

// A fixed present in milliseconds, the unit of the constants below, so no case depends on the real
// clock.
constexpr qint64 kNow = 1'800'000'000'000;
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

TEST(TrashLabels, AgeTakesTheLargestWholeUnit) {
    // Ages are rounded down: 90 seconds give 1m, and one millisecond short of an hour gives 59m.
    // Days are the largest unit, so 400 days stay days. A time in the future counts as just now,
    // and a missing one gives no text.
    const std::pair<std::optional<qint64>, const char*> cases[] = {
        {std::nullopt, ""},
        {kNow, "just now"},
        {kNow - 59 * kSecond, "just now"},
        {kNow - kMinute, "1m ago"},
        {kNow - 90 * kSecond, "1m ago"},
        {kNow - kHour + 1, "59m ago"},
        {kNow - kHour, "1h ago"},
        {kNow - kDay + 1, "23h ago"},
        {kNow - kDay, "1d ago"},
        {kNow - 25 * kHour, "1d ago"},
        {kNow - 400 * kDay, "400d ago"},
        {kNow + 5 * kMinute, "just now"},
        {kNow + 3 * kDay, "just now"},
    };
    for (const auto& [trashedAt, expected] : cases)
        EXPECT_EQ(trashAge(trashedAt, kNow), expected) << expected;
}

TEST(TrashLabels, DeleteQuestionPerItemAndCount) {
    // The count shows only for a notebook that has notes. A folder with 3 says "every note", and a
    // notebook with 0 leaves its contents out.
    struct Case {
        TrashItemKind kind;
        int count;
        const char* message;
    } cases[] = {
        {TrashItemKind::note, 0, "This permanently removes the note. This cannot be undone."},
        {TrashItemKind::folder, 3,
         "This permanently removes the folder and every note inside it. This cannot be undone."},
        {TrashItemKind::notebook, 0, "This permanently removes the notebook. This cannot be undone."},
        {TrashItemKind::notebook, 1,
         "This permanently removes the notebook and all 1 note inside it. This cannot be undone."},
        {TrashItemKind::notebook, 12,
         "This permanently removes the notebook and all 12 notes inside it. This cannot be undone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The name goes into the title as plain text: even a "%1" inside it comes out unchanged
        // and is not filled in.
        const TrashDeleteQuestion question = trashDeleteQuestion(c.kind, "Walks", c.count);
        EXPECT_EQ(question.title, "Delete \"Walks\" forever?");
        EXPECT_EQ(question.message, c.message);
    }
    // A name is taken as it is, whatever it looks like.
    EXPECT_EQ(trashDeleteQuestion(TrashItemKind::folder, "<b>%1 \"x\"</b>").title,
              "Delete \"<b>%1 \"x\"</b>\" forever?");
}

TEST(TrashLabels, NoteCountIsSingularOnlyForOne) {
    // Zero takes the plural.
    EXPECT_EQ(trashNoteCount(0), "0 notes");
    EXPECT_EQ(trashNoteCount(1), "1 note");
    EXPECT_EQ(trashNoteCount(2), "2 notes");
}

}  // namespace
}  // namespace vellis
