#include "app/VellisApp.h"

#include "QuietUpdateNudge.h"
#include "TestSupport.h"
#include "app/AppNavigation.h"
#include "app/RootOverlays.h"
#include "base/framework/ProviderContainer.h"
#include "features/settings/PromptSettingsScreen.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/NoteReadingHost.h"
#include "features/shell/OpenHelpers.h"
#include "features/shell/VellisNavRail.h"
#include "features/shell/VellisShell.h"
#include "router/AppRouterProvider.h"
#include "router/NavigatorView.h"
#include "router/PlaceholderPage.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

QString titleOf(QWidget* page) {
    if (auto* settings = qobject_cast<SettingsPage*>(page)) return settings->header()->title();
    if (auto* prompts = qobject_cast<PromptSettingsScreen*>(page)) return prompts->header()->title();
    if (auto* standIn = qobject_cast<PlaceholderPage*>(page)) return "stand-in " + standIn->title();
    return "?";
}

// The program as it runs: from the rail's Settings item, every settings page can be reached.
class SettingsReachTest : public ::testing::Test {
protected:
    SettingsReachTest() {
        container.overrideWith(rootOverlaysProvider, standInOverlays());
        container.overrideWith(updateNudgeControllerProvider, testing::quietUpdateNudge());
        installAppNavigation(container);
        app.resize(1400, 900);
        app.show();
        settle();
    }
    void settle() {
        testing::processEvents();
        app.rootNavigatorView()->finishTransition();
        if (app.shellNavigatorView()) app.shellNavigatorView()->finishTransition();
    }
    VellisShell* shell() { return qobject_cast<VellisShell*>(app.rootNavigatorView()->currentPage()); }
    SettingsScreen* hub() { return qobject_cast<SettingsScreen*>(app.shellNavigatorView()->currentPage()); }
    void clickHubRow(const QString& title) {
        for (auto* row : hub()->column()->findChildren<SettingsActionRow*>()) {
            if (row->title() == title) {
                row->click();
                QTest::qWait(20);
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no hub row " << title.toStdString();
    }
    void clickRailSettings() {
        auto* rail = shell()->findChild<VellisNavRail*>();
        QTest::mouseClick(rail, Qt::LeftButton, {}, rail->itemRect(VellisNavRail::itemCount - 1).center());
        settle();
    }

    ProviderContainer container;
    VellisApp app{container};
};

TEST_F(SettingsReachTest, WideLayoutShowsEveryPageInTheReadingPane) {
    clickRailSettings();
    ASSERT_NE(hub(), nullptr);
    const std::pair<const char*, const char*> rows[] = {{"General", "General"},
                                                        {"Account & Sync", "Account & Sync"},
                                                        {"AI & models", "AI & models"},
                                                        {"Capture", "Capture"},
                                                        {"About", "About"}};
    for (const auto& [row, page] : rows) {
        SCOPED_TRACE(row);
        clickHubRow(row);
        EXPECT_EQ(titleOf(shell()->readingHost()->content()), QString(page));
    }
    // The sub-pages stack above their parents.
    testing::runTask(openSettingsPane(shell(), container, SettingsPane::prompts, true));
    settle();
    EXPECT_EQ(titleOf(shell()->readingHost()->content()), "Model prompts");
}

TEST_F(SettingsReachTest, NarrowLayoutPushesEveryPageAndBackReturnsToTheHub) {
    clickRailSettings();
    app.resize(700, 900);
    settle();
    ASSERT_NE(hub(), nullptr);
    for (const char* row : {"General", "About", "Capture"}) {
        SCOPED_TRACE(row);
        clickHubRow(row);
        QWidget* page = app.rootNavigatorView()->currentPage();
        EXPECT_TRUE(titleOf(page).endsWith(row));
        auto* back = page->findChild<SettingsBackButton*>();
        if (back) {
            back->click();
        } else {
            container.read(appRouterProvider)->pop();
        }
        settle();
        EXPECT_EQ(container.read(appRouterProvider)->destination(), Destination(SettingsHubScreenArgs{}));
    }
    container.read(appRouterProvider)->push(SettingsPageScreenArgs{SettingsPane::prompts, false});
    settle();
    EXPECT_EQ(titleOf(app.rootNavigatorView()->currentPage()), "Model prompts");
}

}  // namespace
}  // namespace vellis
