#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/capture/EnumText.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/settings/PromptSettingsController.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

class PromptSettingsTest : public testing::PreferencesFileTest {
protected:
    PromptSettingsTest() { container.overrideWith<PreferencesStore>(preferencesStoreProvider, preferences); }

    std::shared_ptr<PromptSettingsController> prompts() { return container.read(promptSettingsProvider); }

    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    ProviderContainer container;
};

const PromptSettings kDefaults = PromptSettings::defaultsFor(PromptProfile::standard);

TEST_F(PromptSettingsTest, StoredPromptsReplaceTheirDefaultsUnlessOneCannotBeRead) {
    storeRaw("prompt_prose", "Write it as a letter, with commas, quotes \"like this\"\nand lines.");
    EXPECT_EQ(prompts()->state(),
              (PromptSettings{kDefaults.promptOutline,
                              "Write it as a letter, with commas, quotes \"like this\"\nand lines.",
                              kDefaults.promptSummary}));
    EXPECT_TRUE(prompts()->isCustom(PromptKind::prose));
    EXPECT_FALSE(prompts()->isCustom(PromptKind::outline));

    const struct {
        const char* name;
        bool unreadable;
    } failures[] = {{"a prompt that is not text", false}, {"an unreadable store", true}};
    for (const auto& c : failures) {
        storeRaw("prompt_summary",
                 c.unreadable ? QVariant("Three points.") : QVariant(QStringList{"a", "b"}));
        preferences->failReads = c.unreadable;
        container.invalidate(promptSettingsProvider);
        EXPECT_EQ(prompts()->state(), kDefaults) << c.name;
    }
}

TEST_F(PromptSettingsTest, SettingTrimsAndABlankOrTheDefaultRemovesTheStoredPrompt) {
    const QString builtIn = defaultPrompt(PromptKind::outline);
    const struct {
        const char* name;
        QString text;
        QString inForce;
        QVariant stored;  // invalid: no key
        bool custom;
    } cases[] = {
        {"own text, trimmed", "  Bullet everything.\n", "Bullet everything.", "Bullet everything.", true},
        {"blanks only", " \t\n ", builtIn, QVariant(), false},
        {"empty", "", builtIn, QVariant(), false},
        {"the default with blanks around it", "\n  " + builtIn + "  ", builtIn, QVariant(), false},
    };
    for (const auto& c : cases) {
        storeRaw("prompt_outline", "Earlier prompt.");
        storeRaw("prompt_summary", "Three points.");
        container.invalidate(promptSettingsProvider);
        const auto settings = prompts();
        settings->set(PromptKind::outline, c.text);
        EXPECT_EQ(settings->state().promptOutline, c.inForce) << c.name;
        EXPECT_EQ(settings->state().promptSummary, "Three points.") << c.name;
        EXPECT_EQ(storedRaw("prompt_outline"), c.stored) << c.name;
        EXPECT_EQ(settings->isCustom(PromptKind::outline), c.custom) << c.name;
        EXPECT_EQ(settings->defaultFor(PromptKind::outline), builtIn) << c.name;
    }
}

TEST_F(PromptSettingsTest, AFailedWriteKeepsThePromptInMemory) {
    preferences->failWrites = true;
    prompts()->set(PromptKind::summary, "Two points.");
    EXPECT_EQ(prompts()->state().promptSummary, "Two points.");
    EXPECT_FALSE(storedRaw("prompt_summary").isValid());
}

// The entry is built for the effective language model: choosing another one builds it afresh from
// what is stored; a change that keeps the effective model keeps the entry.
TEST_F(PromptSettingsTest, AnotherEffectiveModelRebuildsTheEntryFromTheStore) {
    const auto first = prompts();
    EXPECT_EQ(first->profile(), PromptProfile::standard);
    first->set(PromptKind::outline, "Mine.");
    storeRaw("prompt_summary", "Changed on disk.");

    const auto settings = container.read(captureSettingsProvider);
    settings->setSelectedLlm(LlmModel::e2b);  // the default by name: the same model
    EXPECT_EQ(prompts(), first);

    settings->setSelectedLlm(LlmModel::minicpm);
    const auto second = prompts();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->profile(), PromptProfile::compact);
    EXPECT_EQ(second->state(), (PromptSettings{"Mine.", kDefaults.promptProse, "Changed on disk."}));
    EXPECT_EQ(second->defaultFor(PromptKind::summary), kDefaults.promptSummary);

    settings->setSelectedLlm(LlmModel::e4b);
    EXPECT_EQ(prompts()->profile(), PromptProfile::standard);
    EXPECT_EQ(enumText(prompts()->profile()), "PromptProfile.standard");
}

}  // namespace
}  // namespace vellis
