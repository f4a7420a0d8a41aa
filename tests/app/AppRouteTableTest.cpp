#include "app/AppRouteTable.h"

#include "features/account/AccountScreens.h"
#include "features/capture/CaptureScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/SettingsScreens.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct LocationCase {
    const char* location;
    Destination destination;
};

void expectLocations(const RouteTable& table, const std::vector<LocationCase>& cases) {
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.location);
        const auto destination = table.match(c.location);
        ASSERT_TRUE(destination.has_value());
        EXPECT_EQ(*destination, c.destination);
    }
}

TEST(AppRouteTableTest, EveryLocationOfTheProgramLeadsToItsPage) {
    const RouteTable table = appRouteTable();
    const Destination hubPage(SettingsHubScreenArgs{}, NavigatorId::root);
    const std::vector<LocationCase> cases = {
        {"/", LibraryScreenArgs{}},
        {"/notebook/all", NotebookScreenArgs{"all", std::nullopt}},
        {"/notebook/nb1/folder/f9", NotebookScreenArgs{"nb1", QString("f9")}},
        {"/search", SearchScreenArgs{}},
        {"/trash", TrashScreenArgs{false}},
        {"/settings", SettingsHubScreenArgs{}},
        {"/note/n1", NoteViewScreenArgs{"n1"}},
        {"/note/n1/edit", NoteEditScreenArgs{"n1"}},
        {"/note/n1/versions", VersionHistoryScreenArgs{"n1", false}},
        {"/compose", ComposeScreenArgs{}},
        {"/capture", CaptureScreenArgs{}},
        {"/settings/hub", hubPage},
        {"/settings/general", SettingsPageScreenArgs{SettingsPane::general, false}},
        {"/settings/account", SettingsPageScreenArgs{SettingsPane::account, false}},
        {"/settings/ai", SettingsPageScreenArgs{SettingsPane::ai, false}},
        {"/settings/capture", SettingsPageScreenArgs{SettingsPane::capture, false}},
        {"/settings/prompts", SettingsPageScreenArgs{SettingsPane::prompts, false}},
        {"/settings/feedback", SettingsPageScreenArgs{SettingsPane::feedback, false}},
        {"/settings/about", SettingsPageScreenArgs{SettingsPane::about, false}},
        {"/settings/trash", SettingsPageScreenArgs{SettingsPane::trash, false}},
        {"/account", SignInScreenArgs{false}},
        {"/account/recovery-key", RecoveryKeyScreenArgs{"", RecoveryKeyFlow::signup}},
        {"/account/recover", RecoverScreenArgs{}},
        {"/account/reset", ResetAccountScreenArgs{}},
        {"/account/change-password", SettingsPageScreenArgs{SettingsPane::changePassword, false}},
        {"/account/delete", DeleteAccountScreenArgs{}},
    };
    expectLocations(table, cases);
    // Every declared route is covered above, in declaration order: the shell's pages first.
    ASSERT_EQ(table.routes().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(table.routes()[i].destination({}).navigator, cases[i].destination.navigator) << i;
    }
}

TEST(AppRouteTableTest, QueryValuesCountOnlyWhenTheyAreExactlyTheExpectedText) {
    expectLocations(
        appRouteTable(),
        {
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
            {"/notebook/a%20b/folder/c%2Fd", NotebookScreenArgs{"a b", QString("c/d")}},
        });
}

TEST(AppRouteTableTest, ATextLocationGivesTheCaptureTheTargetDefaults) {
    const auto capture = appRouteTable().match("/capture");
    ASSERT_TRUE(capture.has_value());
    const NewNoteTarget target = capture->screen.as<CaptureScreenArgs>()->target;
    EXPECT_FALSE(target.notebookId || target.folderId || target.mediaPath || target.redoNoteId);
    EXPECT_TRUE(target.recordHistory);
    EXPECT_FALSE(target.forceLocal || target.isVideo || target.summaryOnly);
}

TEST(AppRouteTableTest, RefusesLocationsWithoutARoute) {
    const RouteTable table = appRouteTable();
    const char* refused[] = {
        "/nowhere",
        "/notebook",           // its id is required
        "/notebook/x/folder",  // the folder id is required
        "/note/n1/edit/more",
        "notebook/all",  // not a path of this program
        "//host/notebook/all",
        "https://example.com/",
        "",
        "/settings/unknown",
        "/note/",
    };
    for (const char* location : refused) {
        SCOPED_TRACE(location);
        EXPECT_FALSE(table.match(location).has_value());
    }
}

}  // namespace
}  // namespace vellis
