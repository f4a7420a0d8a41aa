#include "ui/widgets/note/NoteBlockPlan.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

NoteBlock block(NoteBlockType type, int indent = 0, const QString& text = QStringLiteral("x")) {
    return NoteBlock{QString(), type, text, indent};
}

// What a list item shows before its text: "n" for a number, "-" for a bullet, "t" for a task,
// "." for any other block.
QString markers(const QList<NoteBlock>& blocks) {
    QStringList shown;
    for (const BlockPlan& plan : planNoteBlocks(blocks, false)) {
        switch (plan.kind) {
            case BlockViewKind::numbered:
                shown << QString::number(plan.number);
                break;
            case BlockViewKind::bullet:
                shown << "-";
                break;
            case BlockViewKind::task:
                shown << "t";
                break;
            default:
                shown << ".";
                break;
        }
    }
    return shown.join(' ');
}

using T = NoteBlockType;

struct CounterCase {
    const char* name;
    QList<NoteBlock> blocks;
    const char* expected;
};

TEST(NoteBlockPlan, ListCountersRestartAndRunOnByIndent) {
    const CounterCase cases[] = {
        {"nested levels",
         {block(T::numbered, 0), block(T::numbered, 1), block(T::numbered, 1), block(T::numbered, 0),
          block(T::numbered, 1)},
         "1 1 2 2 1"},
        {"deeper bullet keeps outer numbering",
         {block(T::numbered), block(T::bullet, 1), block(T::numbered)},
         "1 - 2"},
        {"bullet at same indent ends it",
         {block(T::numbered), block(T::bullet, 0), block(T::numbered)},
         "1 - 1"},
        {"shallower bullet ends deeper numbering",
         {block(T::numbered, 0), block(T::numbered, 1), block(T::bullet, 0), block(T::numbered, 1)},
         "1 1 - 1"},
        {"task bullets end numbering too",
         {block(T::numbered), block(T::bullet, 0, "[x] a"), block(T::numbered)},
         "1 t 1"},
        {"paragraph ends all",
         {block(T::numbered), block(T::numbered, 1), block(T::paragraph), block(T::numbered),
          block(T::numbered, 1)},
         "1 1 . 1 1"},
        {"every other kind ends all",
         {block(T::numbered), block(T::heading), block(T::numbered), block(T::quote), block(T::numbered),
          block(T::code), block(T::numbered), block(T::divider), block(T::numbered)},
         "1 . 1 . 1 . 1 . 1"},
        {"out-of-range indents count apart",
         {block(T::numbered, -3), block(T::numbered, 99), block(T::numbered, 99), block(T::numbered, -3)},
         "1 1 2 2"},
        {"empty", {}, ""},
    };
    for (const CounterCase& c : cases) EXPECT_EQ(markers(c.blocks), c.expected) << c.name;
}

TEST(NoteBlockPlan, HeadingLevelsComeFromTheIndentClamped) {
    const std::pair<int, int> cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {-1, 1}, {-50, 1}};
    for (const auto& [indent, level] : cases) {
        const QList<BlockPlan> plans = planNoteBlocks({block(T::heading, indent, "H&nbsp;1")}, false);
        EXPECT_EQ(plans[0].headingLevel, level) << indent;
        EXPECT_EQ(plans[0].text, QString("H") + QChar(0xA0) + "1");
    }
}

TEST(NoteBlockPlan, CodeSplitsIntoLowerCaseLabelAndCode) {
    struct Case {
        QString text;
        QString label;
        QString language;
        QString code;
    };
    const Case cases[] = {
        {"SQL\nselect 1;", "sql", "SQL", "select 1;"},
        {"  Python  \nprint(1)\nprint(2)", "python", "Python", "print(1)\nprint(2)"},
        {"select 1;", "", "", "select 1;"},
        {"rust\n", "rust", "rust", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const BlockPlan plan = planNoteBlocks({block(T::code, 0, c.text)}, false)[0];
        EXPECT_EQ(plan.kind, BlockViewKind::code);
        EXPECT_EQ(plan.label, c.label) << c.text.toStdString();
        EXPECT_EQ(plan.language, c.language) << c.text.toStdString();
        EXPECT_EQ(plan.text, c.code) << c.text.toStdString();
    }
}

TEST(NoteBlockPlan, TaskItemsFollowTheTaskPattern) {
    struct Case {
        QString text;
        BlockViewKind kind;
        bool checked;
        QString shown;
    };
    const Case cases[] = {
        {"[X] done", BlockViewKind::task, true, "done"},
        {"[x]done", BlockViewKind::task, true, "done"},
        {"[ ]", BlockViewKind::task, false, ""},
        {"[ ]\nlabel", BlockViewKind::task, false, "label"},
        {"[y] text", BlockViewKind::bullet, false, "[y] text"},
        {"[x] two\nlines", BlockViewKind::bullet, false, "[x] two\nlines"},
        {"[x] label\n", BlockViewKind::bullet, false, "[x] label\n"},
    };
    for (const Case& c : cases) {
        const BlockPlan plan = planNoteBlocks({block(T::bullet, 0, c.text)}, false)[0];
        EXPECT_EQ(plan.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(plan.checked, c.checked) << c.text.toStdString();
        EXPECT_EQ(plan.text, c.shown) << c.text.toStdString();
    }
}

TEST(NoteBlockPlan, DropCapGoesToTheFirstParagraphOnlyWhenItHasText) {
    auto capped = [](const QList<NoteBlock>& blocks, bool dropCap) {
        QList<int> indices;
        const QList<BlockPlan> plans = planNoteBlocks(blocks, dropCap);
        for (int i = 0; i < plans.size(); ++i)
            if (plans[i].dropCap) indices << i;
        return indices;
    };
    const QList<NoteBlock> headingFirst = {block(T::heading), block(T::paragraph), block(T::paragraph)};
    EXPECT_EQ(capped(headingFirst, true), QList<int>{1});
    EXPECT_EQ(capped(headingFirst, false), QList<int>{});
    const QList<NoteBlock> emptyFirst = {block(T::paragraph, 0, ""), block(T::paragraph)};
    EXPECT_EQ(capped(emptyFirst, true), QList<int>{});
    const QList<NoteBlock> listFirst = {block(T::bullet), block(T::quote), block(T::paragraph)};
    EXPECT_EQ(capped(listFirst, true), QList<int>{2});
}

TEST(NoteBlockPlan, QuoteRunsKnowTheirNeighbours) {
    const QList<BlockPlan> plans = planNoteBlocks(
        {block(T::quote), block(T::quote), block(T::quote), block(T::paragraph), block(T::quote)}, false);
    const std::pair<bool, bool> expected[] = {
        {false, true}, {true, true}, {true, false}, {false, false}, {false, false}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(plans[i].quoteJoinsPrevious, expected[i].first) << i;
        EXPECT_EQ(plans[i].quoteJoinsNext, expected[i].second) << i;
    }
}

TEST(NoteBlockPlan, ListIndentIsDrawnWithinTheNestingRange) {
    const QList<BlockPlan> plans =
        planNoteBlocks({block(T::bullet, -2), block(T::bullet, 2), block(T::numbered, 40)}, false);
    EXPECT_EQ(plans[0].indent, 0);
    EXPECT_EQ(plans[1].indent, 2);
    EXPECT_EQ(plans[2].indent, 4);
}

}  // namespace
}  // namespace vellis
