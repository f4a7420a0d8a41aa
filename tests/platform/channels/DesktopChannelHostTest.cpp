#include "AudioFixtures.h"
#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/DesktopChannelHost.h"
#include "platform/channels/MethodChannel.h"

#include <QDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;
using testing::TempFolder;

class DesktopChannelHostTest : public ::testing::Test {
protected:
    static QVariant call(const char* channel, const QString& method, const QVariant& arguments = {}) {
        return runTask(MethodChannel(QString::fromLatin1(channel)).invoke(method, arguments));
    }

    testing::ScopedChannelHost installed{std::make_shared<DesktopChannelHost>()};
};

TEST_F(DesktopChannelHostTest, IndicatorProcessingAndScreenCallsSucceedWithNoAnswer) {
    const std::pair<const char*, const char*> calls[] = {
        {channels::recording, "start"}, {channels::recording, "update"},
        {channels::recording, "stop"},  {channels::processing, "start"},
        {channels::processing, "stop"}, {channels::processing, "keepScreenOn"},
    };
    for (const auto& [channel, method] : calls) {
        QVariant answer = QStringLiteral("not called");
        EXPECT_NO_THROW(answer = call(channel, method, QVariantMap{{"paused", false}}))
            << channel << " " << method;
        EXPECT_FALSE(answer.isValid()) << channel << " " << method;
    }
}

TEST_F(DesktopChannelHostTest, OtherMethodsAndChannelsAreMissing) {
    EXPECT_THROW(call(channels::recording, "action"), MissingImplementationError);
    EXPECT_THROW(call(channels::deviceStats, "write"), MissingImplementationError);
    EXPECT_THROW(call("app.vellis/unknown", "start"), MissingImplementationError);
}

TEST_F(DesktopChannelHostTest, DeviceStatisticsAnswerThisMachinesMemory) {
    const QVariant answer = call(channels::deviceStats, "read");
    ASSERT_EQ(answer.typeId(), QMetaType::QVariantMap);
    EXPECT_GT(answer.toMap().value("physicalMemoryBytes").toLongLong(), 0);
}

TEST_F(DesktopChannelHostTest, EncodingAnswersTheWrittenPathOrAPlatformError) {
    TempFolder folder;
    testing::writeTonePcm(folder.file("take.pcm"), 2.0);
    const auto arguments = [&](const QString& out) {
        return QVariantMap{
            {"pcmPath", folder.file("take.pcm")}, {"outPath", out}, {"sampleRate", 16000}, {"channels", 1}};
    };
    EXPECT_EQ(call(channels::audioEncoder, "encode", arguments(folder.file("take.m4a"))),
              folder.file("take.m4a"));
    const auto facts = testing::probeAudioFile(folder.file("take.m4a"));
    ASSERT_TRUE(facts);
    EXPECT_NEAR(facts->durationMs, 2000, 100);

    struct Case {
        const char* name;
        QVariant arguments;
        const char* code;
    };
    QVariantMap noRate = arguments(folder.file("b.m4a"));
    noRate.remove("sampleRate");
    QVariantMap textRate = arguments(folder.file("b.m4a"));
    textRate["sampleRate"] = "16000";
    const Case cases[] = {
        {"unwritable output", arguments(folder.file("missing/b.m4a")), "ENCODE_FAILED"},
        {"no argument map", QVariant(), "BAD_ARGUMENTS"},
        {"no sample rate", noRate, "BAD_ARGUMENTS"},
        {"sample rate as text", textRate, "BAD_ARGUMENTS"},
    };
    for (const Case& c : cases) {
        try {
            call(channels::audioEncoder, "encode", c.arguments);
            ADD_FAILURE() << c.name << ": succeeded";
        } catch (const PlatformException& error) {
            EXPECT_EQ(error.code(), c.code) << c.name;
        }
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"take.m4a", "take.pcm"}));
}

}  // namespace
}  // namespace vellis
