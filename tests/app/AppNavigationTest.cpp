#include "app/AppNavigation.h"

#include "TestSupport.h"
#include "app/AppRouteTable.h"
#include "base/framework/ProviderContainer.h"
#include "features/account/pages/ChangePasswordScreen.h"
#include "features/account/pages/DeleteAccountScreen.h"
#include "features/account/pages/RecoverScreen.h"
#include "features/account/pages/RecoveryKeyScreen.h"
#include "features/account/pages/ResetAccountScreen.h"
#include "features/account/pages/SignInScreen.h"
#include "features/notes/NoteScreens.h"
#include "features/settings/PromptSettingsScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/feedback/FeedbackScreen.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsPage.h"
#include "features/shell/OpenHelpers.h"
#include "router/AppRouterProvider.h"
#include "router/PlaceholderPage.h"
#include "router/ScreenRegistry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace vellis {
namespace {

QString titleOf(QWidget* page) {
    std::unique_ptr<QWidget> owned(page);
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(page)) return placeholder->title();
    if (auto* label = qobject_cast<QLabel*>(page)) return "view " + label->text();
    if (auto* settings = qobject_cast<SettingsPage*>(page)) return settings->header()->title();
    if (auto* prompts = qobject_cast<PromptSettingsScreen*>(page)) return prompts->header()->title();
    if (auto* feedback = qobject_cast<FeedbackScreen*>(page)) return feedback->header()->title();
    if (auto* signIn = qobject_cast<SignInScreen*>(page))
        return signIn->creating() ? "create account" : "sign in";
    if (qobject_cast<RecoveryKeyScreen*>(page)) return "recovery key";
    if (qobject_cast<RecoverScreen*>(page)) return "recover";
    if (qobject_cast<ResetAccountScreen*>(page)) return "reset";
    if (auto* change = qobject_cast<ChangePasswordScreen*>(page))
        return change->inPane() ? "change password in pane" : "change password";
    if (qobject_cast<DeleteAccountScreen*>(page)) return "delete";
    return "?";
}

// Every page shows its view, or a stand-in titled after the page until its view lands.
TEST(AppNavigationTest, EveryLocationBuildsThePageItsFeatureRegistered) {
    ProviderContainer container;
    ScreenRegistry registry;
    registerAppPages(registry, container);
    const RouteTable table = appRouteTable();
    const std::pair<const char*, const char*> cases[] = {
        {"/", "Library"},
        {"/notebook/all", "All notes"},
        {"/notebook/nb1", "Notebook"},
        {"/notebook/nb1/folder/f1", "Folder"},
        {"/search", "Search"},
        {"/trash", "Trash"},
        {"/settings", "Settings"},
        {"/note/n1", "Note"},
        {"/note/n1/edit", "Edit note"},
        {"/note/n1/versions", "Version history"},
        {"/compose", "New note"},
        {"/capture", "Capture"},
        {"/settings/hub", "Settings"},
        {"/settings/general", "General"},
        {"/settings/account", "Account & Sync"},
        {"/settings/ai", "AI & models"},
        {"/settings/capture", "Capture"},
        {"/settings/prompts", "Model prompts"},
        {"/settings/feedback", "Send feedback"},
        {"/settings/about", "About"},
        {"/settings/trash", "Trash"},
        {"/account", "sign in"},
        {"/account?create=true", "create account"},
        {"/account/recovery-key", "recovery key"},
        {"/account/recover", "recover"},
        {"/account/reset", "reset"},
        {"/account/change-password", "change password"},
        {"/account/delete", "delete"},
    };
    for (const auto& [location, title] : cases) {
        SCOPED_TRACE(location);
        const auto destination = table.match(location);
        ASSERT_TRUE(destination.has_value());
        EXPECT_EQ(titleOf(registry.build(destination->screen)), title);
    }
    // The reading pane's note view is registered too, though no location names it.
    EXPECT_EQ(titleOf(registry.build(NoteReadingPaneArgs{"n1"})), "Note");
    EXPECT_EQ(titleOf(registry.build(SettingsPageScreenArgs{SettingsPane::changePassword, true})),
              "change password in pane");
}

TEST(AppNavigationTest, TheSettingsTrashIsTheTrashPageWhereverItIsShown) {
    ProviderContainer container;
    ScreenRegistry registry;
    registerAppPages(registry, container);
    registry.provide<TrashScreenArgs>(
        [](const TrashScreenArgs& args) { return new QLabel(args.inPane ? "trash in pane" : "trash page"); });
    EXPECT_EQ(titleOf(registry.build(SettingsPageScreenArgs{SettingsPane::trash, false})), "view trash page");
    EXPECT_EQ(titleOf(registry.build(SettingsPageScreenArgs{SettingsPane::trash, true})),
              "view trash in pane");
    EXPECT_EQ(titleOf(registry.build(TrashScreenArgs{})), "view trash page");
}

TEST(AppNavigationTest, StartsAtTheLibraryAndReadsTheProgramsLocations) {
    ProviderContainer container;
    installAppNavigation(container);
    const auto router = container.read(appRouterProvider);
    EXPECT_TRUE(router->isShellOnTop());
    EXPECT_EQ(router->destination(), Destination(LibraryScreenArgs{}));
    EXPECT_FALSE(router->canPop());
    EXPECT_TRUE(container.read(screenRegistryProvider)->provides<LibraryScreenArgs>());

    ASSERT_TRUE(router->push("/note/n1"));
    EXPECT_EQ(router->destination(), Destination(NoteViewScreenArgs{"n1"}));
}

// The narrow layout's open helpers push exactly the pages that the program's locations name.
TEST(AppNavigationTest, NarrowOpenHelpersPushThePagesOfTheirLocations) {
    ProviderContainer container;
    installAppNavigation(container);
    const auto router = container.read(appRouterProvider);
    const RouteTable table = appRouteTable();
    QWidget narrow;
    narrow.resize(839, 900);

    testing::runTask(openNote(&narrow, container, "n2", {"n2"}));
    EXPECT_EQ(router->destination(), table.match("/note/n2"));
    openCapture(&narrow, container, std::nullopt);
    EXPECT_EQ(router->destination(), table.match("/capture"));

    const std::pair<SettingsPane, const char*> panes[] = {
        {SettingsPane::general, "/settings/general"},
        {SettingsPane::account, "/settings/account"},
        {SettingsPane::ai, "/settings/ai"},
        {SettingsPane::capture, "/settings/capture"},
        {SettingsPane::feedback, "/settings/feedback"},
        {SettingsPane::about, "/settings/about"},
        {SettingsPane::prompts, "/settings/prompts"},
        {SettingsPane::changePassword, "/account/change-password"},
        {SettingsPane::trash, "/settings/trash"},
    };
    for (const auto& [pane, location] : panes) {
        SCOPED_TRACE(location);
        testing::runTask(openSettingsPane(&narrow, container, pane));
        EXPECT_EQ(router->destination(), table.match(location));
    }
}

}  // namespace
}  // namespace vellis
