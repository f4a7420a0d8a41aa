#include "../../../core/pipeline/fakes/FakeSpeechBackend.h"
#include "PreferencesFileTest.h"
#include "TestSupport.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/downloads/LegacyModelCleanup.h"
#include "features/capture/downloads/ModelPromptController.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vellis {
namespace {

class ModelPromptAndCleanupTest : public testing::PreferencesFileTest {
protected:
    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
};

TEST_F(ModelPromptAndCleanupTest, ThePromptFlagIsReadBackAndAnUnreadableStoreCountsAsShown) {
    {
        ModelPromptController prompt(preferences);
        EXPECT_FALSE(prompt.state());
        EXPECT_FALSE(prompt.wasPrompted());
        prompt.markShown();
        EXPECT_TRUE(prompt.state());
    }
    EXPECT_EQ(storedRaw("models_download_prompted").toBool(), true);
    ModelPromptController next(preferences);
    EXPECT_TRUE(next.state());
    EXPECT_TRUE(next.wasPrompted());

    storeRaw("models_download_prompted", false);
    preferences->failReads = true;
    ModelPromptController unreadable(preferences);
    EXPECT_TRUE(unreadable.wasPrompted());
}

void placeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    testing::writeFileBytes(path, "model");
}

TEST_F(ModelPromptAndCleanupTest, TheLegacyFolderGoesOnceAndIsLeftAloneAfterTheFlagIsSet) {
    const QString support = folder.file("support");
    const QString legacy = QDir(support).filePath("sherpa/model/tokens.txt");
    const QString kept = QDir(support).filePath("notes.db");
    placeFile(legacy);
    placeFile(kept);

    storeRaw("sherpa_models_cleaned", true);
    testing::runTask(cleanUpLegacyStreamingModels(preferences, support));
    EXPECT_TRUE(QFileInfo::exists(legacy));

    storeRaw("sherpa_models_cleaned", false);
    testing::runTask(cleanUpLegacyStreamingModels(preferences, support));
    EXPECT_FALSE(QFileInfo::exists(QDir(support).filePath("sherpa")));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(storedRaw("sherpa_models_cleaned").toBool(), true);

    // A later copy of the folder is never touched again.
    placeFile(legacy);
    testing::runTask(cleanUpLegacyStreamingModels(preferences, support));
    EXPECT_TRUE(QFileInfo::exists(legacy));
}

}  // namespace
}  // namespace vellis
