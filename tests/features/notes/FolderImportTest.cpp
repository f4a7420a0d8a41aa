#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/DbRecoveryPromptController.h"
#include "features/notes/providers/DbRecoveryGate.h"
#include "features/notes/providers/FolderImportBanner.h"
#include "features/notes/providers/FolderImportController.h"
#include "features/notes/providers/NotesProviderTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::ManualClock;

namespace {

class FolderImportTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::shared_ptr<FolderImportController> controller = std::make_shared<FolderImportController>(clock);
    FolderImportBanner banner{controller};

    void importOne() { controller->update(controller->state().copyWith(controller->state().done + 1)); }
};

}  // namespace

TEST(FolderImportStateTest, ProgressStaysWithinZeroAndOne) {
    const struct {
        int done, total;
        double expected;
    } cases[] = {{0, 0, 0.0}, {5, 0, 0.0}, {1, 4, 0.25}, {7, 3, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ((FolderImportState{FolderImportPhase::importing, c.done, c.total, {}}.progress()),
                         c.expected);
}

TEST_F(FolderImportTest, ImportingThreeFilesCountsUpWithRoundedPercentages) {
    controller->startScanning();
    EXPECT_EQ(banner.model().text, "Scanning folder…");
    EXPECT_EQ(banner.model().bar, FolderImportBannerModel::Bar::indeterminate);

    controller->beginImport(3);
    const char* expected[][2] = {
        {"Importing notes… 0/3", "0%"},
        {"Importing notes… 1/3", "33%"},
        {"Importing notes… 2/3", "67%"},
        {"Importing notes… 3/3", "100%"},
    };
    for (int step = 0; step < 4; ++step) {
        if (step > 0) importOne();
        EXPECT_EQ(banner.model().text, expected[step][0]);
        EXPECT_EQ(banner.model().percent, expected[step][1]);
        EXPECT_EQ(banner.model().bar, FolderImportBannerModel::Bar::determinate);
    }

    controller->finish("Imported 3 notes into “Trip”.");
    EXPECT_EQ(controller->state(),
              (FolderImportState{FolderImportPhase::done, 0, 0, "Imported 3 notes into “Trip”."}));
    EXPECT_EQ(banner.model().bar, FolderImportBannerModel::Bar::none);
    EXPECT_FALSE(banner.isHidden());
    clock.advance(FolderImportController::resetAfterMs);
    EXPECT_EQ(controller->state(), FolderImportState{});
    EXPECT_TRUE(banner.isHidden());
}

TEST_F(FolderImportTest, ANewScanIsNotHiddenByTheResetOfTheRunBefore) {
    controller->finish("Imported 1 note into “A”.");
    clock.advance(2000);
    controller->startScanning();
    clock.advance(4000);
    EXPECT_EQ(controller->state().phase, FolderImportPhase::scanning);
}

TEST_F(FolderImportTest, TwoFailuresOfOneRunShareTheFirstReset) {
    controller->fail("Could not open the folder picker.");
    clock.advance(3000);
    controller->fail("Could not finish the import.");
    EXPECT_EQ(controller->state().message, "Could not finish the import.");
    clock.advance(2000);
    EXPECT_EQ(controller->state(), FolderImportState{});
}

TEST(DbRecoveryGateTest, ShowsOnlyWhileRaisedAndContinueLowersIt) {
    auto prompt = std::make_shared<DbRecoveryPromptController>();
    int quits = 0;
    DbRecoveryGate gate(prompt, [&] { ++quits; });
    EXPECT_TRUE(gate.isHidden());

    prompt->raise(LibrarySetAsideCause::wrongKey);
    EXPECT_FALSE(gate.isHidden());
    gate.quitButton()->click();
    EXPECT_EQ(quits, 1);
    gate.continueButton()->click();
    EXPECT_FALSE(prompt->state().raised);
    EXPECT_TRUE(gate.isHidden());
}

TEST(DbRecoveryGateTest, SaysWhetherTheLibraryWasDamagedOrLockedWithAnotherKey) {
    const std::pair<LibrarySetAsideCause, const char*> cases[] = {
        {LibrarySetAsideCause::wrongKey, notestexts::recoveryBody},
        {LibrarySetAsideCause::damaged, notestexts::recoveryBodyDamaged},
    };
    for (const auto& [cause, body] : cases) {
        auto prompt = std::make_shared<DbRecoveryPromptController>();
        DbRecoveryGate gate(prompt, [] {});
        prompt->raise(cause);
        EXPECT_EQ(gate.body()->text(), QString::fromUtf8(body));
    }
}
