// Walking folder trees, including the parent cycles that concurrent moves on two devices can leave.
#include "core/data/notes/FolderTree.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

Folder folder(const QString& id, std::optional<QString> parent) {
    return Folder{id, QStringLiteral("nb"), std::move(parent), id, std::nullopt};
}

QStringList idsOf(const QList<Folder>& folders) {
    QStringList ids;
    for (const Folder& f : folders) ids << f.id;
    return ids;
}

TEST(FolderTreeTest, SubtreeIsDepthFirstInListOrderAndEndsOnCycles) {
    // r > (a > a1, b); x <-> y point at each other.
    const QList<Folder> folders{folder("r", std::nullopt), folder("b", "r"), folder("a", "r"),
                                folder("a1", "a"),         folder("x", "y"), folder("y", "x"),
                                folder("self", "self")};
    EXPECT_EQ(foldertree::subtreeIds(folders, "r"), (QStringList{"r", "b", "a", "a1"}));
    EXPECT_EQ(foldertree::subtreeIds(folders, "a"), (QStringList{"a", "a1"}));
    EXPECT_EQ(foldertree::subtreeIds(folders, "x"), (QStringList{"x", "y"}));
    EXPECT_EQ(foldertree::subtreeIds(folders, "self"), QStringList{"self"});
    EXPECT_EQ(foldertree::subtreeIds(folders, "not listed"), QStringList{"not listed"});

    // Several roots: each id once, a root inside an earlier root's subtree adds nothing.
    EXPECT_EQ(foldertree::subtreesIds(folders, {"a", "x", "r", "a1", "gone"}),
              (QStringList{"a", "a1", "x", "y", "r", "b", "gone"}));
}

TEST(FolderTreeTest, ParentsFirstPutsUnreachableFoldersLastInListOrder) {
    const QList<Folder> folders{folder("child", "top"), folder("orphan", "trashed parent"),
                                folder("top", std::nullopt), folder("grandchild", "child"),
                                folder("loop", "loop")};
    EXPECT_EQ(idsOf(foldertree::parentsFirst(folders)),
              (QStringList{"top", "child", "grandchild", "orphan", "loop"}));
}

TEST(FolderTreeTest, AVeryDeepChainIsWalkedWithoutRecursion) {
    QList<Folder> chain{folder("0", std::nullopt)};
    for (int i = 1; i < 200'000; ++i) chain << folder(QString::number(i), QString::number(i - 1));
    EXPECT_EQ(foldertree::subtreeIds(chain, "0").size(), 200'000);
    EXPECT_EQ(foldertree::parentsFirst(chain).size(), 200'000);
}

}  // namespace
}  // namespace vellis
