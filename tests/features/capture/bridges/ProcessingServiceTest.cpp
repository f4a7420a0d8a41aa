#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "doubles/FakeChannelHost.h"
#include "features/capture/bridges/ProcessingService.h"
#include "platform/channels/ChannelNames.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeChannelHost;
using testing::runTask;

const QString kProcessing = QString::fromLatin1(channels::processing);

class ProcessingServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeChannelHost> host = std::make_shared<FakeChannelHost>();
    testing::ScopedChannelHost installed{host};
};

TEST_F(ProcessingServiceTest, SendsEachRequestWithItsArguments) {
    runTask(ProcessingService::start());
    runTask(ProcessingService::keepScreenOn(true));
    runTask(ProcessingService::keepScreenOn(false));
    runTask(ProcessingService::stop());
    ASSERT_EQ(host->methodsCalledOn(kProcessing),
              (QStringList{"start", "keepScreenOn", "keepScreenOn", "stop"}));
    EXPECT_EQ(host->calls[0].arguments,
              QVariant(QVariantMap{{"title", "Creating your note…"},
                                   {"body", "Transcribing and organizing on-device."}}));
    EXPECT_EQ(host->calls[1].arguments, QVariant(QVariantMap{{"on", true}}));
    EXPECT_EQ(host->calls[2].arguments, QVariant(QVariantMap{{"on", false}}));
    EXPECT_FALSE(host->calls[3].arguments.isValid());
}

TEST_F(ProcessingServiceTest, EveryFailureEndsNormally) {
    for (const char* method : {"start", "stop", "keepScreenOn"}) {
        host->lackMethod(kProcessing, method);
    }
    EXPECT_NO_THROW(runTask(ProcessingService::start()));
    EXPECT_NO_THROW(runTask(ProcessingService::stop()));
    EXPECT_NO_THROW(runTask(ProcessingService::keepScreenOn(true)));
    for (const char* method : {"start", "stop", "keepScreenOn"}) {
        host->failWith(kProcessing, method, PlatformException("BACKGROUND_DENIED"));
    }
    EXPECT_NO_THROW(runTask(ProcessingService::start()));
    EXPECT_NO_THROW(runTask(ProcessingService::stop()));
    EXPECT_NO_THROW(runTask(ProcessingService::keepScreenOn(true)));
    EXPECT_EQ(host->callsOn(kProcessing).size(), 6);
}

}  // namespace
}  // namespace vellis
