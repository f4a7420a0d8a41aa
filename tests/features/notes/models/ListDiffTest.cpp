#include "QtPrinting.h"
#include "features/notes/models/ListDiff.h"

#include <gtest/gtest.h>

using namespace vellis;

namespace {

using Runs = QList<ListDiff::Run>;

struct Case {
    const char* name;
    QStringList before;
    QStringList after;
    Runs removed;
    bool reordered;
    Runs inserted;
};

}  // namespace

TEST(ListDiff, MatchesRowsByKeyIntoRunsThatGoArriveOrMove) {
    const Case cases[] = {
        {"nothing changes", {"a", "b", "c"}, {"a", "b", "c"}, {}, false, {}},
        {"first load", {}, {"a", "b", "c"}, {}, false, {{0, 2}}},
        {"everything goes", {"a", "b"}, {}, {{0, 1}}, false, {}},
        {"a new head", {"b", "c"}, {"a", "b", "c"}, {}, false, {{0, 0}}},
        {"scattered removals, last run first",
         {"a", "b", "c", "d", "e", "f"},
         {"a", "d"},
         {{4, 5}, {1, 2}},
         false,
         {}},
        {"arrivals between stayers",
         {"a", "c", "e"},
         {"a", "b", "c", "d", "e", "f"},
         {},
         false,
         {{1, 1}, {3, 3}, {5, 5}}},
        {"one row moves up", {"a", "b", "c"}, {"c", "a", "b"}, {}, true, {}},
        {"swap with a removal and an arrival", {"a", "b", "c"}, {"c", "x", "a"}, {{1, 1}}, true, {{1, 1}}},
    };
    for (const Case& c : cases) {
        const ListDiff diff = ListDiff::between(c.before, c.after);
        EXPECT_EQ(diff.removed, c.removed) << c.name;
        EXPECT_EQ(diff.reordered, c.reordered) << c.name;
        EXPECT_EQ(diff.inserted, c.inserted) << c.name;
        EXPECT_FALSE(diff.duplicateKeys) << c.name;
    }
}

TEST(ListDiff, ARepeatedKeyInTheNewListMatchesNothing) {
    const ListDiff diff = ListDiff::between({"a", "b"}, {"a", "b", "a"});
    EXPECT_TRUE(diff.duplicateKeys);
}
