/*
 * Checks the player from outside, through the MPRIS interface on a real but private session bus. A
 * bus client reads properties, calls methods and records signals, while the fake backend shows
 * what reached the player underneath. So a command goes from the client through MprisNowPlaying to
 * AudioPlayerController and the backend, and the changed state comes back as properties and
 * signals. The last test runs the same player with a bus that cannot be reached.
 */
#include "features/notes/player/AudioPlayerController.h"
#include "platform/player/MprisNowPlaying.h"

#include "FakeAudioBackend.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;
using testing::BusClient;
using testing::BusSignalRecorder;
using testing::FakeAudioBackend;
using testing::PrivateSessionBus;
using testing::runTask;

const QString playerInterface = "org.mpris.MediaPlayer2.Player";
const QString path = "/org/mpris/MediaPlayer2";

// A map nested in a D-Bus answer can arrive still packed as a QDBusArgument, for which toMap would
// give an empty map. Such a value is unpacked first and any other is converted directly.
QVariantMap asMap(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// The application's player with its display on a bus of the test's own, asked from the bus the
// way the desktop's now-playing display and media keys ask.
class NowPlayingOnBusTest : public ::testing::Test {
protected:
    NowPlayingOnBusTest() {
        runTask(log.init(folder.path()));
        testing::writeFileBytes(folder.file("icon.png"), "png bytes");
        // Without a bus the display and the player stay null. ASSERT cannot be used in a
        // constructor, so SetUp reports the failure and the test body is not run.
        if (bus.address().isEmpty()) return;
        display = std::make_shared<MprisNowPlaying>(bus.connect(), log);
        auto owned = std::make_unique<FakeAudioBackend>();
        backend = owned.get();
        player = std::make_shared<AudioPlayerController>(
            std::move(owned), display,
            std::make_shared<PlayerArtwork>(folder.file("icon.png"), folder.path()), log);
    }

    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-run-session did not start a bus";
        // Both recorders listen before the display starts, so no signal can be sent before
        // somebody records it.
        ASSERT_TRUE(
            seeked.listen(clientConnection, MprisNowPlaying::serviceName, path, playerInterface, "Seeked"));
        ASSERT_TRUE(changed.listen(clientConnection, MprisNowPlaying::serviceName, path,
                                   "org.freedesktop.DBus.Properties", "PropertiesChanged"));
        display->start();
        ASSERT_EQ(display->busName(), MprisNowPlaying::serviceName);
    }

    QVariant property(const QString& name) { return client.property(playerInterface, name); }
    QVariantMap metadata() { return asMap(property("Metadata")); }
    void call(const QString& method, const QVariantList& arguments = {}) {
        const QDBusMessage answer = client.call(playerInterface, method, arguments);
        EXPECT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
    }
    // The playback states announced so far, in order (every signal sent before this read has
    // arrived once it answers).
    QStringList announcedStates() {
        property("Identity");
        QStringList states;
        for (const QDBusMessage& message : changed.received) {
            const QVariantMap properties = asMap(message.arguments().value(1));
            // Argument 1 of PropertiesChanged is the map of changed properties. A message about
            // other properties only, such as the metadata, adds no state to the list.
            if (properties.contains("PlaybackStatus"))
                states << properties.value("PlaybackStatus").toString();
        }
        return states;
    }

    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    // The bus comes before the connection, the client and the display, so it is destroyed after
    // they are.
    PrivateSessionBus bus;
    QDBusConnection clientConnection = bus.connect();
    BusClient client{clientConnection, MprisNowPlaying::serviceName, path};
    BusSignalRecorder seeked;
    BusSignalRecorder changed;
    std::shared_ptr<MprisNowPlaying> display;
    FakeAudioBackend* backend = nullptr;
    std::shared_ptr<AudioPlayerController> player;
};

TEST_F(NowPlayingOnBusTest, TheBusFollowsPlaybackAndPlayPauseFromTheBusTogglesThePlayer) {
    EXPECT_EQ(property("PlaybackStatus"), "Stopped");
    ASSERT_TRUE(runTask(player->playNote("n1", "Walk to the station", "/a/walk.m4a")));
    EXPECT_EQ(property("PlaybackStatus"), "Playing");
    QVariantMap shown = metadata();
    EXPECT_EQ(shown.value("xesam:title"), "Walk to the station");
    EXPECT_EQ(shown.value("xesam:album"), "Vellis");
    EXPECT_EQ(shown.value("mpris:artUrl"),
              QUrl::fromLocalFile(folder.file(PlayerArtwork::fileName)).toString());
    // The length is not known yet, so the key is left out instead of being sent as 0.
    EXPECT_FALSE(shown.contains("mpris:length"));

    backend->reportDuration(100s);
    backend->reportPosition(40s);
    // MPRIS counts in microseconds: 100 s is 100,000,000 and 40 s is 40,000,000.
    EXPECT_EQ(metadata().value("mpris:length").toLongLong(), 100'000'000);
    EXPECT_EQ(property("Position").toLongLong(), 40'000'000);

    call("PlayPause");
    EXPECT_FALSE(player->state().playing);
    EXPECT_EQ(backend->pauses, 1);
    EXPECT_EQ(property("PlaybackStatus"), "Paused");
    call("PlayPause");
    EXPECT_TRUE(player->state().playing);
    // The first Paused comes from publishing the note before its load has finished, and Playing
    // follows once it has. The two PlayPause calls add the other pair.
    EXPECT_EQ(announcedStates(), (QStringList{"Paused", "Playing", "Paused", "Playing"}));

    // A seek from the bus moves the player and comes back as a jump.
    call("Seek", {qlonglong(10'000'000)});
    // Seek takes an offset and not a position: 40 s plus 10,000,000 microseconds is 50 s.
    EXPECT_EQ(player->state().position, 50s);
    EXPECT_EQ(backend->seeks.last(), 50s);
    ASSERT_EQ(seeked.received.size(), 1);
    EXPECT_EQ(seeked.received[0].arguments().value(0).toLongLong(), 50'000'000);

    // The rate goes both ways: set from the bus, or cycled by the speed button.
    EXPECT_EQ(client.setProperty(playerInterface, "Rate", 1.5), "");
    EXPECT_EQ(player->state().speed, 1.5);
    EXPECT_EQ(backend->speeds.last(), 1.5);
    // The step starts from the rate the bus has set, so 1.5 goes on to 2.0.
    player->cycleSpeed();
    EXPECT_EQ(property("Rate"), 2.0);

    // The end pauses at the start, which the bus sees as a pause and a jump to 0.
    backend->reportEnd();
    // Reading a property also gives the signals sent before it time to arrive, so the Seeked count
    // below is complete.
    EXPECT_EQ(property("PlaybackStatus"), "Paused");
    ASSERT_EQ(seeked.received.size(), 2);
    EXPECT_EQ(seeked.received[1].arguments().value(0).toLongLong(), 0);
    EXPECT_EQ(property("Position").toLongLong(), 0);

    runTask(player->close());
    EXPECT_EQ(property("PlaybackStatus"), "Stopped");
    // MPRIS sets this path aside for having no current track.
    EXPECT_EQ(metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
}

TEST(NowPlayingWithoutABus, ThePlayerPlaysAsItDoesWithOne) {
    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    runTask(log.init(folder.path()));
    // Qt keeps connections under their names. This one needs a name of its own so that it can be
    // removed at the end.
    const QString name = "vellis-test-player-without-bus";
    {
        // No socket exists at this address, so the connection is never established and start has
        // no bus to work with.
        auto display = std::make_shared<MprisNowPlaying>(
            QDBusConnection::connectToBus("unix:path=/nonexistent/bus", name), log);
        display->start();
        auto owned = std::make_unique<FakeAudioBackend>();
        FakeAudioBackend* backend = owned.get();
        // The player also has to work without any artwork.
        auto player = std::make_shared<AudioPlayerController>(std::move(owned), display, nullptr, log);

        ASSERT_TRUE(runTask(player->playNote("n1", "Walk", "/a/walk.m4a")));
        EXPECT_TRUE(player->state().playing);
        backend->reportDuration(100s);
        player->togglePlay();
        EXPECT_FALSE(player->state().playing);
        player->seekBy(30s);
        // The position was still 0, so the skip ends at 30 s, well within the 100 s.
        EXPECT_EQ(player->state().position, 30s);
        player->cycleSpeed();
        EXPECT_EQ(backend->speeds.last(), 1.25);
        runTask(player->close());
        EXPECT_EQ(player->state(), AudioPlayerState{});
    }
    // Done after the block, when the player and the display that used the connection are gone.
    QDBusConnection::disconnectFromBus(name);
    log.waitForWrites();
    const QString text = QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
    // The missing bus is noted once, although the state changed many times in between, and it must
    // not count as a failure to play.
    EXPECT_EQ(text.count(MprisNowPlaying::unavailableEvent), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("audio.play-failed")) << text.toStdString();
}

}  // namespace
}  // namespace vellis
