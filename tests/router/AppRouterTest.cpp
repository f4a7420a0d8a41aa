#include "router/AppRouter.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

QStringList locations(const Navigator& navigator) {
    QStringList out;
    for (const RouteState& page : navigator.pages())
        out << (page.pageKey == "shell" ? "[shell]" : page.location);
    return out;
}

class AppRouterTest : public ::testing::Test {
protected:
    AppRouterTest() : router(appRouteTable()) {
        router.setLogHook(
            [this](const QString& event, const QString& detail) { logged << event + " " + detail; });
    }

    QStringList root() const { return locations(router.rootNavigator()); }
    QStringList shell() const { return locations(router.shellNavigator()); }

    AppRouter router;
    QStringList logged;
};

TEST_F(AppRouterTest, StartsAtTheLibraryInsideTheShell) {
    EXPECT_EQ(router.location(), "/");
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), QStringList{"/"});
    EXPECT_FALSE(router.canPop());
}

TEST_F(AppRouterTest, ShellPagesPushOnTheShellNavigatorAndPopBack) {
    ASSERT_TRUE(router.push("/notebook/nb1"));
    ASSERT_TRUE(router.push("/notebook/nb1/folder/f1"));
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), (QStringList{"/", "/notebook/nb1", "/notebook/nb1/folder/f1"}));
    EXPECT_TRUE(router.canPop());

    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.location(), "/notebook/nb1");
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.location(), "/");
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop());
    EXPECT_EQ(shell(), QStringList{"/"});
}

TEST_F(AppRouterTest, FullWindowPagesPushOnTheRootNavigatorAboveTheShell) {
    router.push("/notebook/all");
    ASSERT_TRUE(router.push("/note/n1"));
    ASSERT_TRUE(router.push("/note/n1/edit"));
    EXPECT_EQ(root(), (QStringList{"[shell]", "/note/n1", "/note/n1/edit"}));
    // The shell's own stack is kept while it is covered.
    EXPECT_EQ(shell(), (QStringList{"/", "/notebook/all"}));
    EXPECT_FALSE(router.isShellOnTop());

    router.pop();
    router.pop();
    EXPECT_TRUE(router.isShellOnTop());
    EXPECT_EQ(router.location(), "/notebook/all");
}

TEST_F(AppRouterTest, GoReplacesTheWholeStack) {
    router.push("/notebook/all");
    router.push("/note/n1");
    ASSERT_TRUE(router.go("/search"));
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), QStringList{"/search"});
    EXPECT_FALSE(router.canPop());

    ASSERT_TRUE(router.go("/note/n2"));
    EXPECT_EQ(root(), QStringList{"/note/n2"});
    EXPECT_TRUE(router.shellNavigator().isEmpty());
    EXPECT_FALSE(router.canPop());

    // From a full-window page back into the shell, e.g. the menu bar's "Find…".
    ASSERT_TRUE(router.go("/search"));
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(router.location(), "/search");
}

TEST_F(AppRouterTest, GoingToTheSameLocationKeepsItsPage) {
    router.go("/settings");
    const QString key = router.current().pageKey;
    router.go("/settings");
    EXPECT_EQ(router.current().pageKey, key);
    router.go("/trash");
    EXPECT_NE(router.current().pageKey, key);
}

TEST_F(AppRouterTest, EachPushGetsAPageOfItsOwn) {
    router.push("/note/n1");
    const QString first = router.current().pageKey;
    router.push("/note/n1");
    EXPECT_NE(router.current().pageKey, first);
    EXPECT_EQ(router.rootNavigator().pages().size(), 3u);
}

TEST_F(AppRouterTest, PushReplacementSwapsTheVisiblePageAndHandsOverTheExtra) {
    router.push("/account");
    ASSERT_TRUE(router.pushReplacement("/account/recovery-key?flow=signup", QString("key text")));
    EXPECT_EQ(root(), (QStringList{"[shell]", "/account/recovery-key?flow=signup"}));
    EXPECT_EQ(std::any_cast<QString>(router.current().extra), "key text");

    router.pop();
    router.push("/notebook/a");
    ASSERT_TRUE(router.pushReplacement("/notebook/b"));
    EXPECT_EQ(shell(), (QStringList{"/", "/notebook/b"}));

    // Replacing the only page of the window.
    router.go("/note/n1");
    ASSERT_TRUE(router.pushReplacement("/note/n1/edit"));
    EXPECT_EQ(root(), QStringList{"/note/n1/edit"});
}

TEST_F(AppRouterTest, ShellPagePushedOverFullWindowPagesReturnsToTheShell) {
    router.push("/note/n1");
    ASSERT_TRUE(router.push("/notebook/nb1"));
    EXPECT_EQ(root(), QStringList{"[shell]"});
    EXPECT_EQ(shell(), (QStringList{"/", "/notebook/nb1"}));

    // Without a shell underneath, a fresh shell is put on top of the full-window page.
    router.go("/note/n2");
    ASSERT_TRUE(router.push("/notebook/nb2"));
    EXPECT_EQ(root(), (QStringList{"/note/n2", "[shell]"}));
    EXPECT_EQ(shell(), QStringList{"/notebook/nb2"});
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.location(), "/note/n2");
}

TEST_F(AppRouterTest, RefusedNavigationsChangeNothingAndAreLogged) {
    router.push("/notebook/all");
    int changes = 0;
    QObject::connect(&router, &AppRouter::changed, [&] { ++changes; });

    EXPECT_FALSE(router.go("/nowhere"));
    EXPECT_FALSE(router.push("/capture", QString("wrong")));
    EXPECT_FALSE(router.pushReplacement("/note"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(shell(), (QStringList{"/", "/notebook/all"}));
    EXPECT_EQ(logged, (QStringList{"router.unmatched go /nowhere", "router.wrong-extra push /capture",
                                   "router.unmatched pushReplacement /note"}));
}

}  // namespace
}  // namespace vellis
