#include "SettingsModelsFixture.h"
#include "base/framework/RunDetached.h"
#include "features/settings/ModelPickerSheet.h"
#include "features/settings/SettingsScreens.h"
#include "features/shell/VellisShell.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisFonts.h"
#include "ui/widgets/SideFlyout.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Pictures of the AI page and the picker for a look by eye, written to the shared screenshot folder:
// cloud on; cloud off while the transcription model downloads and a language model waits behind it.
class ModelSettingsScreenshotTest : public testing::SettingsModelsFixture {
protected:
    ModelSettingsScreenshotTest() : folder(testing::screenshotFolder()) {
        VellisFonts::registerBundledFonts();
    }
    ~ModelSettingsScreenshotTest() override {
        if (ModalOverlay* open = dialog()) open->findChild<SideFlyoutPanel*>()->close();
        Theme::instance().setBrightness(Brightness::Light, false);
    }

    // The page routed at 1024 x 768 and in the pane at 1400 x 900; with the picker over each.
    void shoot(const QString& name, bool withPicker) {
        window.resize(1024, 768);
        QWidget* routed =
            container.read(screenRegistryProvider)->build(SettingsPageScreenArgs{SettingsPane::ai, false});
        routed->setParent(&window);
        routed->setGeometry(window.rect());
        routed->show();
        save(name + "-routed-1024x768", withPicker);
        delete routed;

        window.resize(1400, 900);
        router()->go(SettingsHubScreenArgs{});
        container.read(settingsPaneProvider)->open(SettingsPane::ai);
        auto* shell = new VellisShell(
            container, container.read(screenRegistryProvider)->build(SettingsHubScreenArgs{}), &window);
        shell->setGeometry(window.rect());
        shell->show();
        save(name + "-pane-1400x900", withPicker);
        delete shell;
    }
    void save(const QString& name, bool withPicker) {
        if (withPicker) runDetached(showModelPickerSheet(&window, container));
        QTest::qWait(400);
        EXPECT_TRUE(window.grab().toImage().save(folder.filePath(name + ".png")));
        if (withPicker) {
            dialog()->findChild<SideFlyoutPanel*>()->close();
            QTest::qWait(400);
        }
    }

    QDir folder;
};

TEST_F(ModelSettingsScreenshotTest, WritesTheAiPageAndThePickerInBothThemes) {
    installLanguageModel(LlmModel::e2b);
    settings()->setCloudProcessingEnabled(true);
    for (const auto& [brightness, theme] :
         {std::pair{Brightness::Light, "light"}, {Brightness::Dark, "dark"}}) {
        Theme::instance().setBrightness(brightness, false);
        shoot(QString("settings-ai-cloud-%1").arg(theme), false);
    }
    settings()->setCloudProcessingEnabled(false);
    runDetached(downloads()->downloadTranscriptModels());
    waitUntil([&] { return fetcher->held > 0; });
    settings()->setSelectedLlm(LlmModel::e4b);
    runDetached(downloads()->downloadLanguageModel(std::nullopt));
    waitUntil([&] { return downloads()->state().queuedLlm.has_value(); });
    for (const auto& [brightness, theme] :
         {std::pair{Brightness::Light, "light"}, {Brightness::Dark, "dark"}}) {
        Theme::instance().setBrightness(brightness, false);
        shoot(QString("settings-ai-downloading-%1").arg(theme), false);
        shoot(QString("settings-picker-queued-%1").arg(theme), true);
    }
}

}  // namespace
}  // namespace vellis
