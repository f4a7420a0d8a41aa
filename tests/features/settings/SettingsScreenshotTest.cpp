/*
 * Writes pictures of the settings hub and four of its pages, in light and dark, as routed pages
 * and inside the shell. The constructor first replaces the services whose answers would vary, so
 * the pictures show a fixed update, version and notebook list. The test then builds, shows and
 * saves one view after another in the fixture's window. Apart from checking that each file was
 * saved, it leaves the judging to the eye.
 */
#include "../../core/pipeline/fakes/LoopbackModelHost.h"
#include "SettingsFixture.h"
#include "features/settings/AboutServices.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/VellisShell.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "features/shell/update/UpdateService.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

struct ShotTheme {
    Brightness brightness;
    const char* name;
};
constexpr ShotTheme themes[] = {{Brightness::Light, "light"}, {Brightness::Dark, "dark"}};

struct ShotPage {
    SettingsPane pane;
    const char* name;
};
constexpr ShotPage pages[] = {{SettingsPane::general, "general"},
                              {SettingsPane::capture, "capture"},
                              {SettingsPane::about, "about"},
                              {SettingsPane::prompts, "prompts"}};

// Pictures of the settings pages for a look by eye, written to the shared screenshot folder.
class SettingsScreenshotTest : public testing::SettingsFixture {
protected:
    SettingsScreenshotTest() : folder(testing::screenshotFolder()) {
        VellisFonts::registerBundledFonts();
        notebooks = {{"nb-w", "Work"}, {"nb-h", "Home"}};
        // The two launch values belong together: the shelf is set to a specific notebook, and
        // "nb-w" is the one named "Work" above.
        store("launch_shelf", "specificNotebook");
        store("launch_specific_notebook", "nb-w");
        // A newer build announced on an earlier launch: the pips and the download row show.
        feed.serve("releases/linux/latest.json", {200, R"({"build": 58, "version": "1.5"})"});
        // The served build 58 is above the running build 57, so it counts as newer, and it equals
        // the stored build, so it was already offered.
        store("update_offered_build", 58);
        auto service = std::make_shared<UpdateService>(releaseFeedUrl(feed.host().baseUrl()), 57);
        auto nudge = std::make_shared<UpdateNudgeController>(
            service, preferences,
            UpdateNudgeSeams{[]() -> QCoro::Task<bool> { co_return true; }, [](const UpdateResult&) {}});
        // Runs the check to its end before the controller is handed to the container, so the first
        // picture already has its result.
        testing::runTask(nudge->checkOnLaunch());
        container.overrideWith(updateServiceProvider, service);
        container.overrideWith(updateNudgeControllerProvider, nudge);
        auto about = std::make_shared<AboutServices>();
        about->readBundle = []() -> QCoro::Task<BundleInfo> { co_return BundleInfo{"0.1.0", "57"}; };
        about->websiteReroute = []() -> QCoro::Task<bool> { co_return true; };
        container.overrideWith(aboutServicesProvider, about);
    }
    // The theme is one instance for the whole process, so a dark setting left behind would reach
    // the tests that run later.
    ~SettingsScreenshotTest() override { Theme::instance().setBrightness(Brightness::Light, false); }

    void save(QWidget& widget, const QString& name) {
        // Gives the event loop a moment for layout and pending tasks before the widget is grabbed.
        QTest::qWait(30);
        EXPECT_TRUE(widget.grab().toImage().save(folder.filePath(name + ".png")));
    }

    testing::LoopbackModelHost feed;
    QDir folder;
};

TEST_F(SettingsScreenshotTest, WritesTheHubAndEveryPageRoutedAndInThePane) {
    for (const ShotTheme& theme : themes) {
        Theme::instance().setBrightness(theme.brightness, false);
        // Ends each file name, as in "settings-general-routed-1024x768-light.png". One theme gives
        // ten pictures: the hub and four pages, routed and in the shell.
        const QString suffix = QString("-") + theme.name;

        window.resize(1024, 768);
        QWidget* hub = container.read(screenRegistryProvider)->build(SettingsHubScreenArgs{});
        hub->setParent(&window);
        hub->setGeometry(window.rect());
        hub->show();
        save(*hub, "settings-hub-routed-1024x768" + suffix);
        // Removed before the next view is built, since the views share one parent window.
        delete hub;
        for (const ShotPage& page : pages) {
            QWidget* routed =
                container.read(screenRegistryProvider)->build(SettingsPageScreenArgs{page.pane, false});
            routed->setParent(&window);
            routed->setGeometry(window.rect());
            routed->show();
            save(*routed, QString("settings-%1-routed-1024x768").arg(page.name) + suffix);
            delete routed;
        }

        window.resize(1400, 900);
        router()->go(SettingsHubScreenArgs{});
        auto* shell = new VellisShell(
            container, container.read(screenRegistryProvider)->build(SettingsHubScreenArgs{}), &window);
        shell->setGeometry(window.rect());
        shell->show();
        save(*shell, "settings-hub-shell-1400x900" + suffix);
        for (const ShotPage& page : pages) {
            // Opens the page through the pane's own state, without a click on the hub, while the
            // same shell stays up.
            container.read(settingsPaneProvider)->open(page.pane);
            save(*shell, QString("settings-%1-pane-1400x900").arg(page.name) + suffix);
        }
        // The pane state lives in the container and outlives the shell; without this the next
        // theme's hub picture would start with the last page still open.
        container.read(settingsPaneProvider)->clear();
        delete shell;
    }
}

}  // namespace
}  // namespace vellis
