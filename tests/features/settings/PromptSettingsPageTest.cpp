#include "features/settings/PromptSettingsScreen.h"

#include "SettingsFixture.h"
#include "features/capture/settings/PromptSettingsController.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/PromptField.h"
#include "features/settings/kit/SettingsHeader.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::processEvents;

class PromptSettingsPageTest : public testing::SettingsFixture {
protected:
    // Opened from the Capture page as a page of its own.
    PromptSettingsScreen* openRouted() {
        router()->push(SettingsPageScreenArgs{SettingsPane::capture, false});
        router()->push(SettingsPageScreenArgs{SettingsPane::prompts, false});
        return build<PromptSettingsScreen>(SettingsPageScreenArgs{SettingsPane::prompts, false});
    }
    QString builtIn(PromptKind kind) { return container.read(promptSettingsProvider)->defaultFor(kind); }
    QString inForce(PromptKind kind) { return container.read(promptSettingsProvider)->state().text(kind); }
    const Destination& page() { return router()->destination(); }
};

TEST_F(PromptSettingsPageTest, FieldsHoldTheStoredPromptsOrTheDefaults) {
    store("prompt_prose", "Write it plainly.");
    auto* prompts = openRouted();
    EXPECT_EQ(prompts->header()->title(), "Model prompts");
    EXPECT_EQ(prompts->field(PromptKind::outline)->text(), builtIn(PromptKind::outline));
    EXPECT_EQ(prompts->field(PromptKind::prose)->text(), "Write it plainly.");
    EXPECT_EQ(prompts->field(PromptKind::summary)->text(), builtIn(PromptKind::summary));
    // At least five lines high, whatever the text.
    const QFontMetrics metrics(prompts->field(PromptKind::prose)->font());
    EXPECT_GE(prompts->field(PromptKind::prose)->height(), 5 * metrics.lineSpacing());
}

TEST_F(PromptSettingsPageTest, SavingAnEmptiedFieldRemovesItsKeyAndTheNextOpeningShowsTheDefault) {
    store("prompt_outline", "Use short headings.");
    auto* prompts = openRouted();
    prompts->field(PromptKind::outline)->setPlainText("   ");
    prompts->field(PromptKind::prose)->setPlainText("  " + builtIn(PromptKind::prose) + "\n");
    prompts->field(PromptKind::summary)->setPlainText("  Three points at most. ");
    prompts->saveButton()->click();
    processEvents();
    EXPECT_FALSE(isStored("prompt_outline"));
    // Equal to the default but for the blanks around it: not stored either.
    EXPECT_FALSE(isStored("prompt_prose"));
    EXPECT_EQ(stored("prompt_summary").toString(), "Three points at most.");
    EXPECT_EQ(visibleToast(), "Prompts saved");
    EXPECT_EQ(page(), Destination(SettingsPageScreenArgs{SettingsPane::capture, false}));

    auto* again = openRouted();
    EXPECT_EQ(again->field(PromptKind::outline)->text(), builtIn(PromptKind::outline));
    EXPECT_EQ(again->field(PromptKind::summary)->text(), "Three points at most.");
}

TEST_F(PromptSettingsPageTest, ResetFillsTheFieldOnlyAndBackStoresNothing) {
    store("prompt_summary", "Two bullets.");
    auto* prompts = openRouted();
    prompts->resetButton(PromptKind::summary)->click();
    prompts->field(PromptKind::outline)->setPlainText("Edited but not saved.");
    EXPECT_EQ(prompts->field(PromptKind::summary)->text(), builtIn(PromptKind::summary));
    EXPECT_EQ(stored("prompt_summary").toString(), "Two bullets.");
    prompts->header()->backButton()->click();
    processEvents();
    EXPECT_EQ(stored("prompt_summary").toString(), "Two bullets.");
    EXPECT_FALSE(isStored("prompt_outline"));
    EXPECT_EQ(inForce(PromptKind::summary), "Two bullets.");
    EXPECT_EQ(visibleToast(), QString());
    EXPECT_EQ(page(), Destination(SettingsPageScreenArgs{SettingsPane::capture, false}));

    auto* again = openRouted();
    again->resetButton(PromptKind::summary)->click();
    again->saveButton()->click();
    EXPECT_FALSE(isStored("prompt_summary"));
}

// The fields are read once: a prompt that settings sync changes while the page is open is not
// shown, and "Save" puts back what the fields hold, all three of them.
TEST_F(PromptSettingsPageTest, SaveReplacesWhatChangedElsewhereWhileThePageWasOpen) {
    store("prompt_outline", "Mine.");
    auto* prompts = openRouted();
    container.read(promptSettingsProvider)->set(PromptKind::outline, "From another device.");
    container.read(promptSettingsProvider)->set(PromptKind::prose, "Also synced.");
    EXPECT_EQ(prompts->field(PromptKind::outline)->text(), "Mine.");
    prompts->saveButton()->click();
    EXPECT_EQ(stored("prompt_outline").toString(), "Mine.");
    EXPECT_FALSE(isStored("prompt_prose"));
    EXPECT_EQ(inForce(PromptKind::prose), builtIn(PromptKind::prose));
}

TEST_F(PromptSettingsPageTest, InThePaneSaveAndBackReturnToTheCapturePage) {
    container.read(settingsPaneProvider)->open(SettingsPane::capture);
    container.read(settingsPaneProvider)->push(SettingsPane::prompts);
    auto* prompts = build<PromptSettingsScreen>(SettingsPageScreenArgs{SettingsPane::prompts, true});
    prompts->saveButton()->click();
    EXPECT_EQ(panes(), std::vector{SettingsPane::capture});
    EXPECT_EQ(visibleToast(), "Prompts saved");
    EXPECT_EQ(page(), Destination(LibraryScreenArgs{}));

    container.read(settingsPaneProvider)->push(SettingsPane::prompts);
    auto* again = build<PromptSettingsScreen>(SettingsPageScreenArgs{SettingsPane::prompts, true});
    again->header()->backButton()->click();
    EXPECT_EQ(panes(), std::vector{SettingsPane::capture});
}

}  // namespace
}  // namespace vellis
