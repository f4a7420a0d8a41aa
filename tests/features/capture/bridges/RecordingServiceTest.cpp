#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "base/framework/NotificationOpenHook.h"
#include "doubles/FakeChannelHost.h"
#include "features/capture/bridges/RecordingService.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeChannelHost;
using testing::runTask;

const QString kRecording = QString::fromLatin1(channels::recording);

class RecordingServiceTest : public ::testing::Test {
protected:
    RecordingServiceTest() {
        NotificationOpenHook::set([this] { received << "open"; });
        service->setActionReceiver([this](const QString& action) { received << "action " + action; });
    }
    ~RecordingServiceTest() override { NotificationOpenHook::clear(); }

    void sendIn(const QString& method, const QVariant& arguments) {
        runTask(FakeChannelHost::sendIn(kRecording, method, arguments));
    }

    std::shared_ptr<FakeChannelHost> host = std::make_shared<FakeChannelHost>();
    testing::ScopedChannelHost installed{host};
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
    QStringList received;
};

TEST_F(RecordingServiceTest, StartTellsTheHostAndPassesOnOnlyRealFailures) {
    runTask(service->start());
    ASSERT_EQ(host->callsOn(kRecording).size(), 1);
    EXPECT_EQ(host->calls[0].method, "start");
    EXPECT_EQ(host->calls[0].arguments, QVariant(QVariantMap{{"paused", false}, {"elapsedMs", 0}}));

    // A host without an indicator: recording still starts.
    host->lackMethod(kRecording, "start");
    EXPECT_NO_THROW(runTask(service->start()));

    host->failWith(kRecording, "start", PlatformException("DENIED", "no indicator allowed"));
    EXPECT_THROW(runTask(service->start()), PlatformException);
}

TEST_F(RecordingServiceTest, UpdateAndStopSendTheirArgumentsAndSwallowEveryFailure) {
    runTask(service->update(true, 61'500));
    runTask(service->stop());
    ASSERT_EQ(host->calls.size(), 2);
    EXPECT_EQ(host->calls[0].method, "update");
    EXPECT_EQ(host->calls[0].arguments,
              QVariant(QVariantMap{{"paused", true}, {"elapsedMs", qint64(61'500)}}));
    EXPECT_EQ(host->calls[1].method, "stop");
    EXPECT_FALSE(host->calls[1].arguments.isValid());

    for (const char* method : {"update", "stop"}) {
        host->lackMethod(kRecording, method);
        EXPECT_NO_THROW(runTask(service->update(false, 0)));
        EXPECT_NO_THROW(runTask(service->stop()));
        host->failWith(kRecording, method, PlatformException("BROKEN"));
        EXPECT_NO_THROW(runTask(service->update(false, 0)));
        EXPECT_NO_THROW(runTask(service->stop()));
    }
}

TEST_F(RecordingServiceTest, IncomingActionsGoToTheHookOrTheCapturesReceiver) {
    service->installIncomingHandler();
    struct Case {
        const char* name;
        QString method;
        QVariant arguments;
        QStringList expected;
    };
    const Case cases[] = {
        {"open", "action", QVariantMap{{"action", "open"}}, {"open"}},
        {"pause", "action", QVariantMap{{"action", "pause"}}, {"action pause"}},
        {"resume", "action", QVariantMap{{"action", "resume"}}, {"action resume"}},
        {"stop", "action", QVariantMap{{"action", "stop"}}, {"action stop"}},
        {"an unknown action still reaches the capture",
         "action",
         QVariantMap{{"action", "skip"}},
         {"action skip"}},
        {"no action value", "action", QVariantMap{{"other", "open"}}, {}},
        {"an action that is not text", "action", QVariantMap{{"action", 3}}, {}},
        {"no argument map", "action", QVariant(), {}},
        {"a list instead of a map", "action", QVariantList{"open"}, {}},
        {"another method", "tap", QVariantMap{{"action", "open"}}, {}},
    };
    for (const Case& c : cases) {
        received.clear();
        QVariant answer = QStringLiteral("unanswered");
        EXPECT_NO_THROW(answer = runTask(FakeChannelHost::sendIn(kRecording, c.method, c.arguments)))
            << c.name;
        EXPECT_FALSE(answer.isValid()) << c.name;
        EXPECT_EQ(received, c.expected) << c.name;
    }
}

TEST_F(RecordingServiceTest, EmptySlotsDoNothing) {
    service->installIncomingHandler();
    service->clearActionReceiver();
    NotificationOpenHook::clear();
    EXPECT_NO_THROW(sendIn("action", QVariantMap{{"action", "stop"}}));
    EXPECT_NO_THROW(sendIn("action", QVariantMap{{"action", "open"}}));
    EXPECT_TRUE(received.isEmpty());
}

// Installed once: a second installation would throw away a handler someone set up in between
// (here the test's own), whichever side came first.
TEST_F(RecordingServiceTest, TheHandlerIsInstalledOnceWhicheverSideComesFirst) {
    for (const bool rootViewFirst : {true, false}) {
        testing::ScopedChannelHost fresh{host};
        auto recording = std::make_shared<RecordingService>();
        recording->setActionReceiver([this](const QString& action) { received << "action " + action; });
        if (rootViewFirst)
            recording->installIncomingHandler();
        else
            runTask(recording->start());
        EXPECT_TRUE(ChannelMessenger::hasIncomingHandler(kRecording));

        QStringList spied;
        MethodChannel(kRecording).setIncomingHandler([&spied](MethodCall call) -> QCoro::Task<QVariant> {
            spied << call.method;
            co_return QVariant();
        });
        recording->installIncomingHandler();
        runTask(recording->start());
        received.clear();
        sendIn("action", QVariantMap{{"action", "pause"}});
        EXPECT_EQ(spied, QStringList{"action"}) << (rootViewFirst ? "root view first" : "start first");
        EXPECT_TRUE(received.isEmpty());
    }
}

TEST_F(RecordingServiceTest, ActionsAfterTheServiceIsGoneDoNothing) {
    service->installIncomingHandler();
    service.reset();
    EXPECT_NO_THROW(sendIn("action", QVariantMap{{"action", "stop"}}));
    EXPECT_NO_THROW(sendIn("action", QVariantMap{{"action", "open"}}));
    EXPECT_TRUE(received.isEmpty());
}

}  // namespace
}  // namespace vellis
