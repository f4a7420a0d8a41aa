#include "AudioFixtures.h"
#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "doubles/FakeChannelHost.h"
#include "features/capture/bridges/AacAudioEncoder.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/DesktopChannelHost.h"

#include <QDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeChannelHost;
using testing::runTask;
using testing::TempFolder;

const QString kEncoder = QString::fromLatin1(channels::audioEncoder);

TEST(AacAudioEncoder, AsksTheHostAndAnswersOnlyAWrittenPath) {
    auto host = std::make_shared<FakeChannelHost>();
    testing::ScopedChannelHost installed{host};
    host->answer(kEncoder, "encode", "/data/audio/n1.m4a");
    EXPECT_EQ(runTask(AacAudioEncoder::encode("/data/audio/n1.m4a", "/data/audio/pending/n1.pcm")),
              QString("/data/audio/n1.m4a"));
    ASSERT_EQ(host->methodsCalledOn(kEncoder), QStringList{"encode"});
    EXPECT_EQ(host->calls[0].arguments, QVariant(QVariantMap{{"pcmPath", "/data/audio/pending/n1.pcm"},
                                                             {"outPath", "/data/audio/n1.m4a"},
                                                             {"sampleRate", 16000},
                                                             {"channels", 1}}));

    // Every failure is none, and the caller falls back to WAV.
    host->lackMethod(kEncoder, "encode");
    EXPECT_EQ(runTask(AacAudioEncoder::encode("/a.m4a", "/a.pcm")), std::nullopt);
    host->failWith(kEncoder, "encode", PlatformException("ENCODE_FAILED", "disk full"));
    EXPECT_EQ(runTask(AacAudioEncoder::encode("/a.m4a", "/a.pcm")), std::nullopt);
    host->answer(kEncoder, "encode", QVariant());
    EXPECT_EQ(runTask(AacAudioEncoder::encode("/a.m4a", "/a.pcm")), std::nullopt);
    host->answer(kEncoder, "encode", QVariantMap{{"path", "/a.m4a"}});
    EXPECT_EQ(runTask(AacAudioEncoder::encode("/a.m4a", "/a.pcm")), std::nullopt);
}

TEST(AacAudioEncoder, TheDesktopHostEncodesTenSecondsToAnM4aOfTenSeconds) {
    testing::ScopedChannelHost desktop{std::make_shared<DesktopChannelHost>()};
    TempFolder folder;
    testing::writeTonePcm(folder.file("n1.pcm"), 10.0);
    EXPECT_EQ(runTask(AacAudioEncoder::encode(folder.file("n1.m4a"), folder.file("n1.pcm"))),
              folder.file("n1.m4a"));
    const auto facts = testing::probeAudioFile(folder.file("n1.m4a"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codec, "aac");
    EXPECT_NEAR(facts->durationMs, 10'000, 100);

    EXPECT_EQ(runTask(AacAudioEncoder::encode(folder.file("gone/n2.m4a"), folder.file("n1.pcm"))),
              std::nullopt);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"n1.m4a", "n1.pcm"}));
}

}  // namespace
}  // namespace vellis
