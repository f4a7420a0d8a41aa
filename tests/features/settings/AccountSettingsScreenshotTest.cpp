#include "AccountSettingsFixture.h"
#include "base/framework/RunDetached.h"
#include "features/settings/feedback/FeedbackMessageField.h"
#include "features/settings/feedback/FeedbackScreen.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/shell/VellisShell.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vellis {
namespace {

using testing::processEvents;

struct ShotTheme {
    Brightness brightness;
    const char* name;
};
constexpr ShotTheme themes[] = {{Brightness::Light, "light"}, {Brightness::Dark, "dark"}};

// Pictures of the account and feedback pages for a look by eye, routed and in the wide layout's
// pane, written to the shared screenshot folder.
class AccountSettingsScreenshotTest : public testing::AccountSettingsFixture {
protected:
    AccountSettingsScreenshotTest() : folder(testing::screenshotFolder()) {
        VellisFonts::registerBundledFonts();
    }
    ~AccountSettingsScreenshotTest() override { Theme::instance().setBrightness(Brightness::Light, false); }

    void save(QWidget& widget, const QString& name) {
        QTest::qWait(30);
        EXPECT_TRUE(widget.grab().toImage().save(folder.filePath(name + ".png")));
    }

    // One page in both themes, routed at 1024×768 and in the pane at 1400×900; `prepare` sets up
    // each page built.
    void shoot(SettingsPane pane, const QString& name, const std::function<void(QWidget*)>& prepare = {}) {
        for (const ShotTheme& theme : themes) {
            Theme::instance().setBrightness(theme.brightness, false);
            const QString suffix = QString("-") + theme.name;

            window.resize(1024, 768);
            QWidget* routed =
                device.container.read(screenRegistryProvider)->build(SettingsPageScreenArgs{pane, false});
            routed->setParent(&window);
            routed->setGeometry(window.rect());
            routed->show();
            if (prepare) prepare(routed);
            save(*routed, QString("settings-%1-routed-1024x768").arg(name) + suffix);
            delete routed;

            window.resize(1400, 900);
            router()->go(SettingsHubScreenArgs{});
            auto* shell = new VellisShell(
                device.container,
                device.container.read(screenRegistryProvider)->build(SettingsHubScreenArgs{}), &window);
            shell->setGeometry(window.rect());
            shell->show();
            device.container.read(settingsPaneProvider)->open(pane);
            processEvents();
            if (prepare) {
                if (auto* feedback = shell->findChild<FeedbackScreen*>()) prepare(feedback);
            }
            save(*shell, QString("settings-%1-pane-1400x900").arg(name) + suffix);
            device.container.read(settingsPaneProvider)->clear();
            delete shell;
            router()->go(LibraryScreenArgs{});
        }
    }

    QDir folder;
};

TEST_F(AccountSettingsScreenshotTest, WritesTheAccountAndFeedbackPages) {
    shoot(SettingsPane::account, "account-signed-out");
    signUp();

    service.holdNext("GET", "/sync/pull");
    runDetached(sync().syncNow());
    waitUntil([&] { return service.heldCount() == 1; });
    shoot(SettingsPane::account, "account-syncing");
    service.releaseHeld();
    waitUntil([&] { return sync().state().phase == SyncPhase::idle; });

    service.scriptNext("GET", "/sync/pull",
                       testing::ServiceAnswer::json(500, R"({"error":"The sync log is unavailable."})"));
    runDetached(sync().syncNow());
    waitUntil([&] { return sync().state().phase == SyncPhase::error; });
    shoot(SettingsPane::account, "account-sync-error");

    shoot(SettingsPane::feedback, "feedback-empty");
    service.holdNext("POST", "/feedback", 4);
    shoot(SettingsPane::feedback, "feedback-sending", [](QWidget* page) {
        auto* feedback = qobject_cast<FeedbackScreen*>(page);
        ASSERT_NE(feedback, nullptr);
        feedback->messageField()->setPlainText(
            "Exporting a notebook with forty notes stops at about 80% and the window stops answering.");
        feedback->attachLogBox()->setChecked(true);
        feedback->sendButton()->click();
        processEvents();
    });
    waitUntil([&] { return service.heldCount() == 4; });
    service.releaseHeld();
    waitUntil([&] { return service.accounts().feedback().size() == 4; });
}

}  // namespace
}  // namespace vellis
