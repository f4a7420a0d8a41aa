#include "features/settings/RunningCapture.h"

#include "../capture/CaptureControllerFixture.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CloudConsent.h"

#include <gtest/gtest.h>

namespace vellis::testing {
namespace {

class RunningCaptureTest : public CaptureControllerFixture {};

// Removing a model discards only a capture that records or processes on this device: a cloud
// capture does not need the models.
TEST_F(RunningCaptureTest, OnlyAnOnDeviceCaptureIsBusyWithTheModels) {
    const struct {
        const char* name;
        bool cloud;
        bool busyOnDevice;
    } cases[] = {{"on the device", false, true}, {"in the cloud", true, false}};
    const auto running = container->read(runningCaptureProvider);
    EXPECT_FALSE(running->busyOnDevice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container->read(accountControllerProvider)
            ->set(AccountState{c.cloud ? AccountStatus::signedIn : AccountStatus::signedOut, {}});
        settings().setCloudProcessingEnabled(c.cloud);
        if (c.cloud) setCloudConsented(*preferences);
        begin();
        ASSERT_EQ(capture->state().stage, CaptureStage::recording);
        EXPECT_EQ(running->busyOnDevice(), c.busyOnDevice);
        runTask(running->discard());
        EXPECT_FALSE(running->busyOnDevice());
        EXPECT_TRUE(allNotes().isEmpty());
    }
}

}  // namespace
}  // namespace vellis::testing
