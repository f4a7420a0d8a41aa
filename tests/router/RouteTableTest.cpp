#include "router/RouteTable.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct RouteCase {
    const char* location;
    NavigatorId navigator;
    Screen screen;
};

Screen screenOf(const RouteTable& table, const QString& location, std::any extra = {}) {
    const RouteMatch match = table.match(location, std::move(extra));
    EXPECT_TRUE(match.state.has_value()) << location.toStdString() << " " << match.failure.toStdString();
    return match.state ? match.state->route->screen(*match.state) : Screen{};
}

TEST(RouteTableTest, EveryRouteMatchesItsLocationWithItsParameters) {
    const RouteTable table = appRouteTable();
    const std::vector<RouteCase> cases = {
        {"/", NavigatorId::shell, LibraryScreenArgs{}},
        {"/notebook/all", NavigatorId::shell, NotebookScreenArgs{"all", std::nullopt}},
        {"/notebook/nb1/folder/f9", NavigatorId::shell, NotebookScreenArgs{"nb1", QString("f9")}},
        {"/search", NavigatorId::shell, SearchScreenArgs{}},
        {"/trash", NavigatorId::shell, TrashScreenArgs{false}},
        {"/settings", NavigatorId::shell, SettingsHubScreenArgs{}},
        {"/note/n1", NavigatorId::root, NoteViewScreenArgs{"n1"}},
        {"/note/n1/edit", NavigatorId::root, NoteEditScreenArgs{"n1"}},
        {"/note/n1/versions", NavigatorId::root, VersionHistoryScreenArgs{"n1", false}},
        {"/compose", NavigatorId::root, ComposeScreenArgs{}},
        {"/capture", NavigatorId::root, CaptureScreenArgs{}},
        {"/settings/hub", NavigatorId::root, SettingsHubScreenArgs{}},
        {"/settings/general", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::general, false}},
        {"/settings/account", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::account, false}},
        {"/settings/ai", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::ai, false}},
        {"/settings/capture", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::capture, false}},
        {"/settings/prompts", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::prompts, false}},
        {"/settings/feedback", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::feedback, false}},
        {"/settings/about", NavigatorId::root, SettingsPageScreenArgs{SettingsPane::about, false}},
        {"/settings/trash", NavigatorId::root, TrashScreenArgs{false}},
        {"/account", NavigatorId::root, SignInScreenArgs{false}},
        {"/account/recovery-key", NavigatorId::root, RecoveryKeyScreenArgs{"", RecoveryKeyFlow::signup}},
        {"/account/recover", NavigatorId::root, RecoverScreenArgs{}},
        {"/account/reset", NavigatorId::root, ResetAccountScreenArgs{}},
        {"/account/change-password", NavigatorId::root,
         SettingsPageScreenArgs{SettingsPane::changePassword, false}},
        {"/account/delete", NavigatorId::root, DeleteAccountScreenArgs{}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.location);
        const RouteMatch match = table.match(c.location);
        ASSERT_TRUE(match.state);
        EXPECT_EQ(match.state->route->navigator, c.navigator);
        EXPECT_TRUE(match.state->route->screen(*match.state) == c.screen);
    }
    // Every declared route is covered above, in declaration order: shell pages first.
    ASSERT_EQ(table.routes().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(table.routes()[i].navigator, cases[i].navigator) << i;
    }
}

TEST(RouteTableTest, QueryValuesCountOnlyWhenTheyAreExactlyTheExpectedText) {
    const RouteTable table = appRouteTable();
    const std::vector<std::pair<const char*, Screen>> cases = {
        {"/capture?reopen=1", CaptureScreenArgs{{}, true, false}},
        {"/capture?reopen=true", CaptureScreenArgs{{}, false, false}},
        {"/capture?reopen=", CaptureScreenArgs{{}, false, false}},
        {"/account?create=true", SignInScreenArgs{true}},
        {"/account?create=1", SignInScreenArgs{false}},
        {"/account?create=TRUE", SignInScreenArgs{false}},
        {"/account/recovery-key?flow=reset", RecoveryKeyScreenArgs{"", RecoveryKeyFlow::reset}},
        {"/account/recovery-key?flow=regenerate", RecoveryKeyScreenArgs{"", RecoveryKeyFlow::regenerate}},
        {"/account/recovery-key?flow=signup", RecoveryKeyScreenArgs{"", RecoveryKeyFlow::signup}},
        {"/account/recovery-key?flow=bogus", RecoveryKeyScreenArgs{"", RecoveryKeyFlow::signup}},
    };
    for (const auto& [location, expected] : cases) {
        SCOPED_TRACE(location);
        EXPECT_TRUE(screenOf(table, location) == expected);
    }
}

TEST(RouteTableTest, ExtrasReachTheirPages) {
    const RouteTable table = appRouteTable();
    NewNoteTarget target;
    target.notebookId = "nb";
    target.folderId = "f";
    target.mediaPath = "/tmp/a.m4a";
    target.isVideo = true;
    target.recordHistory = false;

    EXPECT_TRUE(screenOf(table, "/capture?reopen=1", target) ==
                Screen(CaptureScreenArgs{target, true, false}));
    EXPECT_TRUE(screenOf(table, "/compose", target) ==
                Screen(ComposeScreenArgs{QString("nb"), QString("f")}));
    EXPECT_TRUE(screenOf(table, "/account/recovery-key?flow=reset", QString("abcd-efgh")) ==
                Screen(RecoveryKeyScreenArgs{"abcd-efgh", RecoveryKeyFlow::reset}));

    // Without an extra the capture view gets the record's defaults.
    const auto capture = std::get<CaptureScreenArgs>(screenOf(table, "/capture"));
    EXPECT_FALSE(capture.target.notebookId || capture.target.folderId || capture.target.mediaPath);
    EXPECT_TRUE(capture.target.recordHistory);
    EXPECT_FALSE(capture.target.forceLocal || capture.target.isVideo || capture.target.summaryOnly);
}

TEST(RouteTableTest, RefusesLocationsWithoutARouteAndExtrasOfTheWrongKind) {
    const RouteTable table = appRouteTable();
    struct Refused {
        const char* location;
        std::any extra;
        const char* failure;
    };
    const std::vector<Refused> refused = {
        {"/nowhere", {}, "router.unmatched"},
        {"/notebook", {}, "router.unmatched"},           // its id is required
        {"/notebook/x/folder", {}, "router.unmatched"},  // the folder id is required
        {"/note/n1/edit/more", {}, "router.unmatched"},
        {"notebook/all", {}, "router.unmatched"},  // not a path of this program
        {"//host/notebook/all", {}, "router.unmatched"},
        {"https://example.com/", {}, "router.unmatched"},
        {"", {}, "router.unmatched"},
        {"/capture", QString("not a target"), "router.wrong-extra"},
        {"/compose", 42, "router.wrong-extra"},
        {"/account/recovery-key", NewNoteTarget{}, "router.wrong-extra"},
        {"/note/n1", QString("unexpected"), "router.wrong-extra"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.location);
        const RouteMatch match = table.match(c.location, c.extra);
        EXPECT_FALSE(match.state);
        EXPECT_EQ(match.failure, c.failure);
    }
}

TEST(RouteTableTest, PathParametersAreDecoded) {
    const RouteTable table = appRouteTable();
    EXPECT_TRUE(screenOf(table, "/notebook/a%20b/folder/c%2Fd") ==
                Screen(NotebookScreenArgs{"a b", QString("c/d")}));
}

}  // namespace
}  // namespace vellis
