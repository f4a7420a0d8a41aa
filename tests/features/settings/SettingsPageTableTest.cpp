/*
 * Checks that one call can replace the page built for a single settings pane, both as a routed
 * page and in the reading pane. The other panes must keep their pages, and registering the
 * settings pages again must not undo the replacement.
 */
#include "features/settings/SettingsPageTable.h"

#include "SettingsFixture.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/feedback/FeedbackScreen.h"
#include "router/PlaceholderPage.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace vellis {
namespace {

// Takes ownership of the page and deletes it on return, so a freshly built widget can be passed
// straight in. The text is returned by value and outlives it.
QString describe(QWidget* page) {
    std::unique_ptr<QWidget> owned(page);
    if (auto* label = qobject_cast<QLabel*>(page)) return label->text();
    if (auto* standIn = qobject_cast<PlaceholderPage*>(page)) return "stand-in " + standIn->title();
    if (qobject_cast<FeedbackScreen*>(page)) return "feedback page";
    return "?";
}

class SettingsPageTableTest : public testing::SettingsFixture {};

// Another feature adds its pane's page with one call, before or after the settings pages register.
TEST_F(SettingsPageTableTest, AnotherFeatureAddsItsPaneWithOneCall) {
    const auto registry = container.read(screenRegistryProvider);
    const SettingsPageScreenArgs routed{SettingsPane::changePassword, false};
    const SettingsPageScreenArgs inPane{SettingsPane::changePassword, true};
    EXPECT_EQ(describe(registry->build(routed)), "stand-in Change password");

    provideSettingsPage(
        container, SettingsPane::changePassword, [](ProviderContainer&, bool inPane) -> QWidget* {
            return new QLabel(inPane ? "change password in the pane" : "change password page");
        });
    EXPECT_EQ(describe(registry->build(routed)), "change password page");
    EXPECT_EQ(describe(registry->build(inPane)), "change password in the pane");
    // The other panes keep what they had.
    EXPECT_EQ(describe(registry->build(SettingsPageScreenArgs{SettingsPane::feedback, true})),
              "feedback page");

    registerSettingsPages(*registry, container);
    EXPECT_EQ(describe(registry->build(inPane)), "change password in the pane");
}

}  // namespace
}  // namespace vellis
