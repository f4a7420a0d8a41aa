#include "router/AppRouter.h"

#include "TestScreens.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FolderArgs;
using testing::HomeArgs;
using testing::NoteArgs;
using testing::SheetArgs;

QStringList names(const Navigator& navigator) {
    QStringList out;
    for (const RoutePage& page : navigator.pages()) out << testing::nameOf(page);
    return out;
}

class AppRouterTest : public ::testing::Test {
protected:
    AppRouterTest() {
        router.setLocations(testing::testLocations());
        router.setLogHook(
            [this](const QString& event, const QString& detail) { logged << event + " " + detail; });
        router.go(HomeArgs{});
    }

    QStringList root() const { return names(router.rootNavigator()); }
    QStringList shell() const { return names(router.shellNavigator()); }
    QString visible() const { return testing::nameOf(router.current()); }

    AppRouter router;
    QStringList logged;
};

TEST(AppRouterStartTest, HasNoPageUntilTheProgramGoesHome) {
    AppRouter router;
    EXPECT_TRUE(router.rootNavigator().isEmpty());
    EXPECT_TRUE(router.destination().screen.isNull());
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop());

    router.go(HomeArgs{});
    EXPECT_EQ(names(router.rootNavigator()), QStringList{"[shell]"});
    EXPECT_EQ(names(router.shellNavigator()), QStringList{"home"});
    EXPECT_TRUE(router.isShellOnTop());
    EXPECT_EQ(router.destination(), Destination(HomeArgs{}));
}

TEST_F(AppRouterTest, ShellPagesPushOnTheShellNavigatorAndPopBack) {
    router.push(FolderArgs{"f1"});
    router.push(FolderArgs{"f2"});
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), (QStringList{"home", "folder f1", "folder f2"}));
    EXPECT_TRUE(router.canPop());

    ASSERT_TRUE(router.pop());
    EXPECT_EQ(visible(), "folder f1");
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(visible(), "home");
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop());
    EXPECT_EQ(shell(), QStringList{"home"});
}

TEST_F(AppRouterTest, FullWindowPagesPushOnTheRootNavigatorAboveTheShell) {
    router.push(FolderArgs{"all"});
    router.push(NoteArgs{"n1"});
    router.push(NoteArgs{"n1", true});
    EXPECT_EQ(root(), (QStringList{"[shell]", "note n1", "edit n1"}));
    // The shell's own stack is kept while it is covered.
    EXPECT_EQ(shell(), (QStringList{"home", "folder all"}));
    EXPECT_FALSE(router.isShellOnTop());

    router.pop();
    router.pop();
    EXPECT_TRUE(router.isShellOnTop());
    EXPECT_EQ(visible(), "folder all");
}

TEST_F(AppRouterTest, GoReplacesTheWholeStack) {
    router.push(FolderArgs{"all"});
    router.push(NoteArgs{"n1"});
    router.go(FolderArgs{"f1"});
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), QStringList{"folder f1"});
    EXPECT_FALSE(router.canPop());

    router.go(NoteArgs{"n2"});
    EXPECT_EQ(root(), QStringList{"note n2"});
    EXPECT_TRUE(router.shellNavigator().isEmpty());
    EXPECT_FALSE(router.canPop());

    // From a full-window page back into the shell, as the menu bar's "Find…" does.
    router.go(HomeArgs{});
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(visible(), "home");
}

TEST_F(AppRouterTest, GoingToAnEqualDestinationKeepsItsPageAndADifferentValueMakesANewOne) {
    router.go(FolderArgs{"f1"});
    const quint64 key = router.current().key;
    router.go(FolderArgs{"f1"});
    EXPECT_EQ(router.current().key, key);
    router.go(FolderArgs{"f2"});
    EXPECT_NE(router.current().key, key);

    // A value handed along is part of the page: a new one is not lost on the old page.
    router.go(SheetArgs{"first"});
    const quint64 sheet = router.current().key;
    router.go(SheetArgs{"second"});
    EXPECT_NE(router.current().key, sheet);
    EXPECT_EQ(visible(), "sheet second");
}

TEST_F(AppRouterTest, EachPushGetsAPageOfItsOwn) {
    router.push(NoteArgs{"n1"});
    const quint64 first = router.current().key;
    router.push(NoteArgs{"n1"});
    EXPECT_NE(router.current().key, first);
    EXPECT_EQ(router.rootNavigator().pages().size(), 3u);
    EXPECT_NE(first, RoutePage::shellKey);
}

TEST_F(AppRouterTest, PushReplacementSwapsTheVisiblePageAndHandsOverItsValue) {
    router.push(NoteArgs{"n1"});
    router.pushReplacement(SheetArgs{"key text"});
    EXPECT_EQ(root(), (QStringList{"[shell]", "sheet key text"}));
    EXPECT_EQ(router.destination().screen.as<SheetArgs>()->text, "key text");

    router.pop();
    router.push(FolderArgs{"a"});
    router.pushReplacement(FolderArgs{"b"});
    EXPECT_EQ(shell(), (QStringList{"home", "folder b"}));

    // Replacing the shell's only page replaces the shell.
    router.go(HomeArgs{});
    router.pushReplacement(NoteArgs{"n1"});
    EXPECT_EQ(root(), QStringList{"note n1"});

    // Replacing the only page of the window.
    router.go(NoteArgs{"n1"});
    router.pushReplacement(NoteArgs{"n1", true});
    EXPECT_EQ(root(), QStringList{"edit n1"});
}

TEST_F(AppRouterTest, ShellPagePushedOverFullWindowPagesReturnsToTheShell) {
    router.push(NoteArgs{"n1"});
    router.push(FolderArgs{"f1"});
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), (QStringList{"home", "folder f1"}));

    // Without a shell underneath, a fresh shell is put on top of the full-window page.
    router.go(NoteArgs{"n2"});
    router.push(FolderArgs{"f2"});
    EXPECT_EQ(root(), (QStringList{"note n2", "[shell]"}));
    EXPECT_EQ(shell(), QStringList{"folder f2"});
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(visible(), "note n2");
}

TEST_F(AppRouterTest, APageWithASecondHomeGoesToTheNavigatorItNames) {
    router.push(Destination(FolderArgs{"f1"}, NavigatorId::root));
    EXPECT_EQ(root(), (QStringList{"[shell]", "folder f1"}));
    EXPECT_EQ(shell(), QStringList{"home"});
    EXPECT_NE(router.destination(), Destination(FolderArgs{"f1"}));  // not the shell's folder page
}

TEST_F(AppRouterTest, TextLocationsLeadWhereTheirDestinationsDo) {
    ASSERT_TRUE(router.push("/folder/f1"));
    EXPECT_EQ(router.destination(), Destination(FolderArgs{"f1"}));
    ASSERT_TRUE(router.push("/note/n1?edit=1"));
    EXPECT_EQ(router.destination(), Destination(NoteArgs{"n1", true}));
    ASSERT_TRUE(router.pushReplacement("/window/folder/f2"));
    EXPECT_EQ(root(), (QStringList{"[shell]", "folder f2"}));
    ASSERT_TRUE(router.go("/"));
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), QStringList{"home"});
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(AppRouterTest, RefusedNavigationsChangeNothingAndAreLogged) {
    router.push(FolderArgs{"all"});
    int changes = 0;
    QObject::connect(&router, &AppRouter::changed, [&] { ++changes; });

    EXPECT_FALSE(router.go("/nowhere"));
    EXPECT_FALSE(router.push("/folder"));
    EXPECT_FALSE(router.pushReplacement("https://example.com/"));
    router.push(Destination{});  // names no page
    router.go(Destination{});
    router.pushReplacement(Destination{});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(shell(), (QStringList{"home", "folder all"}));
    EXPECT_EQ(logged, (QStringList{"router.unmatched go /nowhere", "router.unmatched push /folder",
                                   "router.unmatched pushReplacement https://example.com/"}));
}

}  // namespace
}  // namespace vellis
