/*
 * Drives the real AudioPlayerController against a fake backend and a recording display, and checks
 * the state it publishes, the calls the backend got and what reached the display. The tests stand
 * on both outer sides: through the fake they settle loads and report durations, positions and the
 * end, and through the attached controls they give the system's commands. playNote is a coroutine
 * that waits for the load, so runTask has to see it to its end. A test that needs the moment
 * before the load settles resets autoLoadMs and keeps the task instead.
 */
#include "features/notes/player/AudioPlayerController.h"
#include "features/notes/player/AudioPlayerProviders.h"

#include "FakeAudioBackend.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include "base/framework/ProviderContainer.h"

#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;
using testing::FakeAudioBackend;
using testing::runTask;
using Millis = std::chrono::milliseconds;

// Keeps what the player shows the system's display, and the player its commands go to.
class RecordingNowPlaying : public NowPlayingSink {
public:
    void attach(NowPlayingControls& controls) override { attached = &controls; }
    // Forgets the player only if it is the one attached now. When a player is replaced, the new
    // one attaches before the old one is destroyed, and the late detach must not cut off its
    // successor.
    void detach(NowPlayingControls& controls) override {
        if (attached == &controls) attached = nullptr;
    }
    void publish(const NowPlayingState& state) override { shown = state; }
    // Jumps are kept apart from the published states, so a test can tell a seek from playback
    // simply moving on.
    void seeked(Millis position) override { jumps << position; }

    NowPlayingControls* attached = nullptr;
    NowPlayingState shown;
    QList<Millis> jumps;
};

class AudioPlayerControllerTest : public ::testing::Test {
protected:
    AudioPlayerControllerTest() {
        runTask(log.init(folder.path()));
        // The raw pointer is taken before the ownership moves into the player. It stays valid only
        // while that player lives, so a test that replaces the player has to replace this pointer
        // too.
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        // Nothing writes no-icon.png, so the published item carries no artwork, which the first
        // test expects as nullopt.
        player = std::make_shared<AudioPlayerController>(
            std::move(owned), nowPlaying,
            std::make_shared<PlayerArtwork>(folder.file("no-icon.png"), folder.path()), log);
    }

    bool play(const QString& id, const QString& title = "Walk", const QString& path = "/a/walk.m4a") {
        return runTask(player->playNote(id, title, path));
    }
    // A loaded recording at the position, of the length.
    void loadedAt(Millis position, Millis duration) {
        // A failed ASSERT leaves only this helper. The calling test goes on and then fails at its
        // own checks.
        ASSERT_TRUE(play("n1"));
        backend->reportDuration(duration);
        backend->reportPosition(position);
    }
    // Returns the log lines whose second space-separated field is the event name. Pending writes
    // are waited for first, because a line still on its way would be missed and a count would come
    // out too low.
    QStringList logged(const QString& event) {
        log.waitForWrites();
        QStringList lines;
        const QString text =
            QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u' ', 1, 1) == event) lines << line;
        return lines;
    }
    const AudioPlayerState& state() const { return player->state(); }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // player goes before the display and the log it was given, and the folder with the log file
    // goes after all of them.
    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    std::shared_ptr<RecordingNowPlaying> nowPlaying = std::make_shared<RecordingNowPlaying>();
    FakeAudioBackend* backend = nullptr;
    std::shared_ptr<AudioPlayerController> player;
};

TEST_F(AudioPlayerControllerTest, PlayingPublishesTheNoteAtOnceThenLoadsAndPlays) {
    // Without the timer the load stays pending until finishLoad, which leaves time to check the
    // state in between.
    backend->autoLoadMs.reset();
    auto task = player->playNote("n1", "Walk", "/a/walk.m4a");
    // The bars appear before the player has loaded anything.
    EXPECT_EQ(state().id, "n1");
    EXPECT_EQ(state().title, "Walk");
    EXPECT_EQ(state().path, "/a/walk.m4a");
    EXPECT_FALSE(state().playing);
    // The backend is told to play only after the load has settled.
    EXPECT_EQ(backend->plays, 0);
    backend->finishLoad();
    EXPECT_TRUE(runTask(std::move(task)));
    EXPECT_EQ(backend->loads, QStringList{"/a/walk.m4a"});
    // The speed is sent to the backend for a new load even when it is the normal 1.0.
    EXPECT_EQ(backend->speeds, QList<double>{1.0});
    EXPECT_TRUE(state().playing);
    EXPECT_EQ(nowPlaying->shown.item, (NowPlayingItem{"n1", "Walk", "Vellis", std::nullopt}));
    EXPECT_TRUE(nowPlaying->shown.playing);
}

TEST_F(AudioPlayerControllerTest, TheSameNoteAndPathResumesAnotherPathReloadsFromTheStart) {
    // Puts the player at 40 s of 100 s, so a resume, which keeps 40 s, can be told from a reload,
    // which goes back to 0.
    loadedAt(40s, 100s);
    player->togglePlay();
    ASSERT_FALSE(state().playing);

    EXPECT_TRUE(play("n1"));
    // Still one load: with id and path both unchanged, playNote only starts the loaded recording
    // again.
    EXPECT_EQ(backend->loads.size(), 1);
    EXPECT_TRUE(state().playing);
    EXPECT_EQ(state().position, 40s);

    // The id is the same but the path differs, so the file is loaded anew. The old position and
    // length would be wrong for it and both return to 0.
    EXPECT_TRUE(play("n1", "Walk", "/a/restored.m4a"));
    EXPECT_EQ(backend->loads, (QStringList{"/a/walk.m4a", "/a/restored.m4a"}));
    EXPECT_EQ(state().position, 0s);
    EXPECT_EQ(state().duration, 0s);
    EXPECT_EQ(state().path, "/a/restored.m4a");
}

TEST_F(AudioPlayerControllerTest, AnotherNoteKeepsTheExpansionAndSpeed) {
    ASSERT_TRUE(play("n1"));
    player->setExpanded(true);
    // One step in the speed list, from 1.0 to 1.25.
    player->cycleSpeed();
    EXPECT_TRUE(play("n2", "", "/a/other.m4a"));
    EXPECT_EQ(state().id, "n2");
    EXPECT_TRUE(state().expanded);
    EXPECT_EQ(state().speed, 1.25);
    // The kept speed has to be sent again for the new load, or the backend and the published state
    // could differ.
    EXPECT_EQ(backend->speeds.last(), 1.25);
    // A note without a title shows as a recording in the now-playing display.
    ASSERT_TRUE(nowPlaying->shown.item);
    EXPECT_EQ(nowPlaying->shown.item->title, "Recording");
    EXPECT_EQ(nowPlaying->shown.rate, 1.25);
}

TEST_F(AudioPlayerControllerTest, TheEndPausesAtTheStartAndKeepsTheRecordingLoaded) {
    loadedAt(99s, 100s);
    backend->reportPosition(100s);
    // The fake first reports that playing stopped and then that the recording completed. The
    // player answers by going from 100 s to 0 while keeping the note, so the bars stay.
    backend->reportEnd();
    EXPECT_EQ(state().id, "n1");
    EXPECT_FALSE(state().playing);
    EXPECT_EQ(state().position, 0s);

    // No new playNote is needed, since the recording is still loaded.
    player->togglePlay();
    EXPECT_TRUE(state().playing);
    EXPECT_EQ(state().position, 0s);
}

TEST_F(AudioPlayerControllerTest, PlayingAtTheEndStartsAgainFromTheStart) {
    loadedAt(100s, 100s);
    player->togglePlay();  // pause
    // Drops the earlier seeks, so the list below holds only what the second toggle asked for.
    backend->seeks.clear();
    player->togglePlay();
    // The position equals the length, 100 s, so playing on would end at once. The player seeks to
    // 0 before it plays.
    EXPECT_EQ(backend->seeks, QList<Millis>{0s});
    EXPECT_TRUE(state().playing);
}

TEST_F(AudioPlayerControllerTest, SeekingClampsToTheRecording) {
    // The expected value is position plus delta, held between 0 and the length: 90 s + 60 s gives
    // 150 s and is cut to 100 s. A length of 0 means unknown and sets no upper bound, so 10 s + 60
    // s gives 70 s.
    const struct {
        Millis position, duration, delta, expected;
    } cases[] = {
        {10s, 100s, -30s, 0s},   // before the start
        {90s, 100s, 60s, 100s},  // past the end
        {40s, 100s, 30s, 70s},   // inside
        {10s, 0s, 60s, 70s},     // length unknown: no upper bound
        {10s, 0s, -30s, 0s},     // length unknown: still not below 0
        {50s, 100s, -60s, 0s},   // a minute back from 50 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position.count() << " + " << c.delta.count());
        // Every case uses the same note and path. Without closing, playNote would resume the
        // recording of the case before instead of loading it afresh.
        runTask(player->close());
        loadedAt(c.position, c.duration);
        // The fake now keeps quiet about the new position, so the state checked below can only
        // come from the player itself.
        backend->confirmSeeks = false;
        player->seekBy(c.delta);
        // Published before the player confirms it.
        EXPECT_EQ(state().position, c.expected);
        EXPECT_EQ(backend->seeks.last(), c.expected);
        backend->confirmSeeks = true;
    }
}

TEST_F(AudioPlayerControllerTest, SpeedCyclesThroughTheFixedList) {
    ASSERT_TRUE(play("n1"));
    // Starting from 1.0 the steps go up to 2.0, wrap round to 0.75 and come back through 1.0. The
    // sixth press gives 1.25 again, which shows that the cycle closes.
    const double expected[] = {1.25, 1.5, 2.0, 0.75, 1.0, 1.25};
    for (double speed : expected) {
        player->cycleSpeed();
        EXPECT_EQ(state().speed, speed);
        EXPECT_EQ(backend->speeds.last(), speed);
    }
}

TEST_F(AudioPlayerControllerTest, CloseResetsEverythingAndTheNextRecordingStartsPlain) {
    ASSERT_TRUE(play("n1"));
    player->setExpanded(true);
    player->cycleSpeed();
    player->cycleSpeed();
    ASSERT_EQ(state().speed, 1.5);
    // The fake still counts the call and pauses before it throws, so the checks below see a stop
    // that took place and failed.
    backend->failStop = true;  // a failing stop is ignored
    runTask(player->close());
    EXPECT_EQ(state(), AudioPlayerState{});
    EXPECT_EQ(backend->stops, 1);
    // With nothing loaded the display gets no item and the normal rate, but the allowed range of
    // 0.75 to 2.0 is still published.
    EXPECT_EQ(nowPlaying->shown, (NowPlayingState{std::nullopt, false, 0ms, 1.0, 0.75, 2.0}));

    backend->failStop = false;
    ASSERT_TRUE(play("n2", "Next", "/a/next.m4a"));
    // Closing drops the expansion and the speed, unlike changing from one note straight to
    // another, which keeps both.
    EXPECT_FALSE(state().expanded);
    EXPECT_EQ(state().speed, 1.0);
    EXPECT_EQ(backend->speeds.last(), 1.0);
}

TEST_F(AudioPlayerControllerTest, ReportsAfterCloseChangeNothing) {
    loadedAt(10s, 100s);
    runTask(player->close());
    backend->reportDuration(100s);
    backend->reportPosition(20s);
    // Called on the backend and not through the player, so that the fake reports playing as a late
    // message from the platform would.
    backend->play();
    backend->reportEnd();
    EXPECT_EQ(state(), AudioPlayerState{});
}

TEST_F(AudioPlayerControllerTest, AFailedLoadLogsOnceClosesAndAnswersFalse) {
    backend->autoLoadMs.reset();
    player->setExpanded(true);
    auto task = player->playNote("n1", "Walk", "/a/broken.m4a");
    // The load fails only once the task is already waiting for it. The backend is the timer's
    // context, so the timer is dropped if the backend goes first.
    QTimer::singleShot(5, backend, [this] { backend->failLoad("Could not open file"); });
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_EQ(state(), AudioPlayerState{});
    const QStringList lines = logged("audio.play-failed");
    ASSERT_EQ(lines.size(), 1);
    // The log line names the kind of error as well as the backend's own message.
    EXPECT_TRUE(lines[0].contains("AudioPlaybackError: Could not open file")) << lines[0].toStdString();
}

TEST_F(AudioPlayerControllerTest, AnOvertakenLoadLeavesTheNewerStateAlone) {
    backend->autoLoadMs.reset();
    // Interrupted by the newer load.
    auto first = player->playNote("n1", "One", "/a/one.m4a");
    // The fake settles the first load as interrupted when the second begins, so only the second is
    // left for the timer to finish.
    auto second = player->playNote("n2", "Two", "/a/two.m4a");
    QTimer::singleShot(5, backend, [this] { backend->finishLoad(); });
    // Being overtaken counts as no failure: the answer is true and the state of the newer note
    // stays.
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(state().id, "n2");
    EXPECT_TRUE(state().playing);

    // Failing because a newer note replaced it.
    backend->replacedLoadsFail = true;
    auto failing = player->playNote("n4", "Four", "/a/four.m4a");
    auto newer = player->playNote("n5", "Five", "/a/five.m4a");
    // The replaced load now ends with an error instead of an interruption. The player has to see
    // that a newer note took over, and must neither close nor log.
    EXPECT_TRUE(runTask(std::move(failing)));
    // The load of n5 is still pending here, so this checks that the failure of n4 did not reset
    // the state n5 had already published.
    EXPECT_EQ(state().id, "n5");
    QTimer::singleShot(5, backend, [this] { backend->finishLoad(); });
    EXPECT_TRUE(runTask(std::move(newer)));
    EXPECT_TRUE(state().playing);
    backend->replacedLoadsFail = false;

    // Failing after the person closed the player.
    auto third = player->playNote("n3", "Three", "/a/three.m4a");
    // Closing stops the backend, which settles the waiting load as interrupted.
    runTask(player->close());
    EXPECT_TRUE(runTask(std::move(third)));
    EXPECT_EQ(state(), AudioPlayerState{});
    // This covers all three cases above: interrupted, failed after being replaced, and closed
    // while loading.
    EXPECT_TRUE(logged("audio.play-failed").isEmpty());
}

TEST_F(AudioPlayerControllerTest, TheDisplayShowsTheRecordingWithItsArtworkLengthAndJumps) {
    // Written before the player is built, so the artwork has a source file when the first item is
    // published.
    testing::writeFileBytes(folder.file("icon.png"), "png bytes");
    auto owned = std::make_unique<FakeAudioBackend>();
    backend = owned.get();
    // The new player is complete and attached before the assignment destroys the old one, and the
    // old one takes its backend with it.
    player = std::make_shared<AudioPlayerController>(
        std::move(owned), nowPlaying, std::make_shared<PlayerArtwork>(folder.file("icon.png"), folder.path()),
        log);
    EXPECT_EQ(nowPlaying->attached, player.get());
    EXPECT_FALSE(nowPlaying->shown.item);

    loadedAt(10s, 100s);
    ASSERT_TRUE(nowPlaying->shown.item);
    EXPECT_EQ(nowPlaying->shown.item->artwork, QUrl::fromLocalFile(folder.file(PlayerArtwork::fileName)));
    EXPECT_EQ(nowPlaying->shown.duration, 100s);
    EXPECT_EQ(nowPlaying->shown.minimumRate, 0.75);
    EXPECT_EQ(nowPlaying->shown.maximumRate, 2.0);
    EXPECT_TRUE(nowPlaying->jumps.isEmpty());  // playing on is not a jump

    player->seekBy(30s);
    backend->reportEnd();
    // The seek goes from 10 s to 40 s and the end returns to 0, so the display hears of two jumps
    // in that order.
    EXPECT_EQ(nowPlaying->jumps, (QList<Millis>{40s, 0s}));
    EXPECT_FALSE(nowPlaying->shown.playing);
}

// What the system's media controls ask, against the loaded recording.
TEST_F(AudioPlayerControllerTest, TheSystemsCommandsActOnTheLoadedRecordingOnly) {
    // The fixture's player attached itself when it was built, so its commands can be given before
    // anything is loaded.
    NowPlayingControls& controls = *nowPlaying->attached;
    // Nothing loaded: nothing to play, pause, stop or speed up.
    controls.play();
    controls.stop();
    controls.setRate(1.5);
    EXPECT_EQ(backend->plays, 0);
    EXPECT_TRUE(backend->seeks.isEmpty());
    EXPECT_TRUE(backend->speeds.isEmpty());
    EXPECT_EQ(state(), AudioPlayerState{});

    loadedAt(40s, 100s);
    EXPECT_EQ(controls.position(), 40s);
    controls.play();  // already playing
    // The one play comes from loading the note. A play command while playing is not passed on.
    EXPECT_EQ(backend->plays, 1);
    controls.pause();
    controls.pause();
    // The second pause found the player paused already and did not reach the backend.
    EXPECT_EQ(backend->pauses, 1);
    EXPECT_FALSE(state().playing);

    controls.play();
    controls.stop();  // paused at the start, still loaded
    EXPECT_FALSE(state().playing);
    EXPECT_EQ(state().position, 0s);
    EXPECT_EQ(state().id, "n1");
    EXPECT_EQ(nowPlaying->jumps.last(), 0s);

    // The recording is still loaded after the stop, so this report moves it to its end.
    backend->reportPosition(100s);
    controls.play();  // at the end: from the start
    EXPECT_EQ(backend->seeks.last(), 0s);
    EXPECT_TRUE(state().playing);

    // The cases build on each other. A rate from 0.75 to 2.0 is taken even when it is not in the
    // speed list, such as 1.1. Then 2.5, 0.5 and a value that is not a number are ignored, so each
    // of them leaves 1.1 in place.
    const struct {
        double asked, expected;
    } rates[] = {{1.5, 1.5}, {0.75, 0.75}, {1.1, 1.1}, {2.5, 1.1}, {0.5, 1.1}, {std::nan(""), 1.1}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.asked);
        controls.setRate(r.asked);
        EXPECT_EQ(state().speed, r.expected);
        EXPECT_EQ(backend->speeds.last(), r.expected);
        EXPECT_EQ(nowPlaying->shown.rate, r.expected);
    }
}

TEST_F(AudioPlayerControllerTest, TheEntryBuildsOnePlayerAndDisposesIt) {
    // The flag is shared with the fake, because it has to be readable after the fake is gone.
    auto destroyed = std::make_shared<bool>(false);
    ProviderContainer container;
    container.overrideWith(audioBackendFactoryProvider, std::make_shared<AudioBackendFactory>([destroyed] {
                               auto fake = std::make_unique<FakeAudioBackend>();
                               fake->destroyed = destroyed;
                               return std::unique_ptr<AudioBackend>(std::move(fake));
                           }));
    auto entry = container.read(audioPlayerControllerProvider);
    // A second read gives the same player, so everything in the container works on one playback
    // state.
    EXPECT_EQ(entry, container.read(audioPlayerControllerProvider));
    EXPECT_TRUE(runTask(entry->playNote("n1", "Walk", "/a/walk.m4a")));
    // The container lets go of its player, but the pointer held in this test still keeps it alive.
    container.invalidate(audioPlayerControllerProvider);
    EXPECT_FALSE(*destroyed);  // still held here
    const std::weak_ptr<AudioPlayerController> weak = entry;
    entry.reset();
    // Nothing else may hold the player once the last known owner is gone. A leftover reference
    // would keep the backend alive as well.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(*destroyed);
}

// The display never keeps sending commands to a player that is gone.
TEST_F(AudioPlayerControllerTest, APlayerThatGoesDetachesFromTheDisplay) {
    ASSERT_TRUE(play("n1"));
    EXPECT_EQ(nowPlaying->attached, player.get());
    // This is the last owner, so the player is destroyed here. The display outlives it in the
    // fixture and can still be asked.
    player.reset();
    EXPECT_EQ(nowPlaying->attached, nullptr);
}

}  // namespace
}  // namespace vellis
