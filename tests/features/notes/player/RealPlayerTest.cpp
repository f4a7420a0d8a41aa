#include "features/notes/player/AudioPlayerController.h"
#include "multimedia/QtAudioBackend.h"
#include "platform/audio/AacFileEncoder.h"

#include "AudioFixtures.h"
#include "IgnoredLeaks.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QMediaPlayer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// The program's backend, chosen before the application object exists as its main does.
const bool kBackendSelected = (selectMediaBackend(), true);

class RealPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kBackendSelected);
        if (!QMediaPlayer().isAvailable())
            GTEST_SKIP() << "No Qt Multimedia backend can play on this machine (QT_MEDIA_BACKEND="
                         << qgetenv("QT_MEDIA_BACKEND").constData() << ")";
        testing::runTask(log.init(folder.path()));
        player = std::make_shared<AudioPlayerController>(std::make_unique<QtAudioBackend>(),
                                                         std::make_shared<NowPlayingSink>(), nullptr, log);
    }
    // Starts playing; the media backend's own leak when it opens a source is not ours to report.
    QCoro::Task<bool> startPlaying(const QString& id, const QString& path) {
        testing::IgnoredLeaks ignored;
        return player->playNote(id, "Tone", path);
    }
    int logged(const QString& event) {
        log.waitForWrites();
        const QString text =
            QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
        int count = 0;
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u' ', 1, 1) == event) ++count;
        return count;
    }

    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    std::shared_ptr<AudioPlayerController> player;
};

TEST_F(RealPlayerTest, AKeptRecordingPlaysAndACorruptOneAnswersFalseAndIsLoggedOnce) {
    testing::writeTonePcm(folder.file("tone.pcm"), 3.0);
    encodePcmFileToAac(folder.file("tone.pcm"), folder.file("tone.m4a"), 16'000, 1);
    EXPECT_TRUE(testing::runTask(startPlaying("n1", folder.file("tone.m4a"))));
    for (int i = 0; i < 40 && player->state().duration.count() == 0; ++i)
        testing::runTask(testing::suspendFor(50));
    EXPECT_NEAR(double(player->state().duration.count()), 3000.0, 100.0);
    EXPECT_EQ(player->state().id, "n1");

    testing::writeFileBytes(folder.file("corrupt.m4a"), QByteArray(4096, 'x'));
    EXPECT_FALSE(testing::runTask(startPlaying("n2", folder.file("corrupt.m4a"))));
    EXPECT_EQ(player->state(), AudioPlayerState{});
    EXPECT_EQ(logged("audio.play-failed"), 1);
}

}  // namespace
}  // namespace vellis
