#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "doubles/FakeChannelHost.h"
#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelMessenger.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeChannelHost;
using testing::runTask;
using testing::ScopedChannelHost;

const QString kChannel = QStringLiteral("app.vellis/test");

class MethodChannelTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeChannelHost> host = std::make_shared<FakeChannelHost>();
    ScopedChannelHost installed{host};
};

TEST_F(MethodChannelTest, CallsReachTheHostWithTheirArgumentsAndAnswerLater) {
    host->answer(kChannel, "read", QVariantMap{{"answer", 42}});
    bool answered = false;
    auto call = [&]() -> QCoro::Task<QVariant> {
        const QVariant answer =
            co_await MethodChannel(kChannel).invoke("read", QVariantMap{{"key", "value"}});
        answered = true;
        co_return answer;
    };
    QCoro::Task<QVariant> running = call();
    // The host is on the other side of the event loop: nothing has answered yet.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(host->calls.isEmpty());
    EXPECT_EQ(runTask(std::move(running)), QVariant(QVariantMap{{"answer", 42}}));
    ASSERT_EQ(host->calls.size(), 1);
    EXPECT_EQ(host->calls[0].channel, kChannel);
    EXPECT_EQ(host->calls[0].method, "read");
    EXPECT_EQ(host->calls[0].arguments, QVariant(QVariantMap{{"key", "value"}}));
}

// Callers decide on the difference: a host that lacks a method is not a host that failed.
TEST_F(MethodChannelTest, AMissingMethodAndAPlatformErrorFailDifferently) {
    host->lackMethod(kChannel, "start");
    host->failWith(kChannel, "stop", PlatformException("BUSY", "in use", QVariantMap{{"pid", 7}}));
    EXPECT_THROW(runTask(MethodChannel(kChannel).invoke("start")), MissingImplementationError);
    try {
        runTask(MethodChannel(kChannel).invoke("stop"));
        ADD_FAILURE() << "the platform error was swallowed";
    } catch (const MissingImplementationError&) {
        ADD_FAILURE() << "a platform error read as a missing method";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), "BUSY");
        EXPECT_EQ(error.platformMessage(), QString("in use"));
        EXPECT_EQ(error.detailsText(), R"({"pid":7})");
    }
}

TEST(MethodChannelWithoutHost, EveryCallIsAMissingImplementation) {
    ScopedChannelHost none{nullptr};
    EXPECT_THROW(runTask(MethodChannel(kChannel).invoke("read")), MissingImplementationError);
    EXPECT_THROW(runTask(FakeChannelHost::sendIn(kChannel, "action", {})), MissingImplementationError);
}

TEST_F(MethodChannelTest, IncomingCallsReachTheChannelsHandlerUntilAnotherHostIsInstalled) {
    QList<MethodCall> received;
    MethodChannel(kChannel).setIncomingHandler([&](MethodCall call) -> QCoro::Task<QVariant> {
        received.append(call);
        co_await testing::suspendFor(2);
        co_return QStringLiteral("handled");
    });
    EXPECT_EQ(runTask(FakeChannelHost::sendIn(kChannel, "action", QVariantMap{{"action", "open"}})),
              QVariant("handled"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].method, "action");
    EXPECT_EQ(received[0].arguments, QVariant(QVariantMap{{"action", "open"}}));
    EXPECT_THROW(runTask(FakeChannelHost::sendIn("app.vellis/other", "action", {})),
                 MissingImplementationError);

    // A new other side starts a new session: the old registration does not carry over.
    ScopedChannelHost next{std::make_shared<FakeChannelHost>()};
    EXPECT_FALSE(ChannelMessenger::hasIncomingHandler(kChannel));
    EXPECT_THROW(runTask(FakeChannelHost::sendIn(kChannel, "action", {})), MissingImplementationError);
    EXPECT_EQ(received.size(), 1);
}

}  // namespace
}  // namespace vellis
