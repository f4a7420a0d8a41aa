/*
 * Runs a media player service on a private session bus and checks what another client of that bus
 * can see and do. State enters through attach, publish, seeked and detach, and leaves as D-Bus
 * properties and signals, which the tests read over a separate connection. Commands sent by that
 * client come back as strings written down by scripted controls. The service must be started
 * before the client can reach it, and needs both attached controls and a published recording
 * before commands get through. Times are milliseconds inside the program and microseconds on the
 * bus.
 */
#include "platform/player/MprisNowPlaying.h"

#include "platform/player/MprisAdaptors.h"

#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace std::chrono_literals;
using testing::BusClient;
using testing::BusSignalRecorder;
using testing::PrivateSessionBus;
using Millis = std::chrono::milliseconds;

const QString rootInterface = "org.mpris.MediaPlayer2";
const QString playerInterface = "org.mpris.MediaPlayer2.Player";
const QString propertiesInterface = "org.freedesktop.DBus.Properties";
const QString path = "/org/mpris/MediaPlayer2";
const QString noTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// A player that only writes down what it was asked.
class ScriptedControls final : public NowPlayingControls {
public:
    void play() override { commands << "play"; }
    void pause() override { commands << "pause"; }
    void togglePlay() override { commands << "toggle"; }
    void stop() override { commands << "stop"; }
    // The position is written in milliseconds, so a jump to 40 s reads "seek 40000" and a mistake
    // in the unit shows up in the comparison.
    void seek(Millis position) override { commands << QString("seek %1").arg(position.count()); }
    void setRate(double rate) override { commands << QString("rate %1").arg(rate); }
    Millis position() const override { return at; }

    QStringList commands;
    // Where the player claims to be. Tests set it before a relative seek or a read of Position.
    Millis at{0};
};

// By default a paused recording at normal speed whose length is not known yet, which is what a
// duration of 0 stands for. The space in the artwork path is there to check that the address is
// percent-encoded.
NowPlayingState loaded(const QString& id, bool playing = false, Millis duration = 0ms, double rate = 1.0) {
    NowPlayingState state;
    state.item =
        NowPlayingItem{id, "Walk to the station", "Vellis", QUrl::fromLocalFile("/tmp/art work.png")};
    state.playing = playing;
    state.duration = duration;
    state.rate = rate;
    state.minimumRate = 0.75;
    state.maximumRate = 2.0;
    return state;
}

// A map nested in a variant reaches the client as a QDBusArgument that still has to be unpacked,
// and toMap alone would give an empty map for it. Values that are maps already take the second
// way.
QVariantMap asMap(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString trackPath(const QVariantMap& metadata) {
    return metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
}

class MprisNowPlayingTest : public ::testing::Test {
protected:
    // Without a bus the service and the client stay null. SetUp then fails, which keeps the test
    // body from running and using them.
    MprisNowPlayingTest() {
        testing::runTask(log.init(folder.path()));
        if (bus.address().isEmpty()) return;
        service = std::make_unique<MprisNowPlaying>(bus.connect(), log);
        client = std::make_unique<BusClient>(clientConnection, MprisNowPlaying::serviceName, path);
    }

    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-run-session did not start a bus"; }

    // Properties announced since the last call, one map per PropertiesChanged signal. A read over
    // the same connection first makes sure every signal sent before it has arrived.
    QList<QVariantMap> announced() {
        client->property(rootInterface, "Identity");
        QList<QVariantMap> changes;
        for (const QDBusMessage& message : changed.received) {
            EXPECT_EQ(message.arguments().value(0).toString(), playerInterface);
            // The third argument lists properties that changed without their new value being sent.
            // It has to be empty: each change carries its value, so a display need not ask again.
            EXPECT_TRUE(message.arguments().value(2).toStringList().isEmpty());
            changes << asMap(message.arguments().value(1));
        }
        changed.received.clear();
        return changes;
    }
    QVariant property(const QString& name) { return client->property(playerInterface, name); }
    QVariantMap metadata() { return asMap(property("Metadata")); }
    void call(const QString& method, const QVariantList& arguments = {}) {
        // A command that is ignored still gets a normal reply. Tests that expect no effect
        // therefore look at the controls and not at the answer.
        const QDBusMessage answer = client->call(playerInterface, method, arguments);
        EXPECT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
    }
    QStringList logged(const QString& event) {
        // Lines still waiting to be written would be missing from the file, so the log is drained
        // before it is read.
        log.waitForWrites();
        QStringList lines;
        const QString text =
            QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
            if (line.section(u' ', 1, 1) == event) lines << line;
        return lines;
    }
    // Started, with the player attached and listening for announcements.
    void startWithPlayer() {
        // Listening starts before the service does, so that no announcement can slip by
        // unrecorded.
        ASSERT_TRUE(changed.listen(clientConnection, MprisNowPlaying::serviceName, path, propertiesInterface,
                                   "PropertiesChanged"));
        service->start();
        ASSERT_EQ(service->busName(), MprisNowPlaying::serviceName);
        service->attach(controls);
    }

    // The order of these members matters. The log needs the clock and the client connection needs
    // the bus, so those come first; destruction runs backwards, so the service goes before the
    // controls, the log and the bus it was given.
    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    PrivateSessionBus bus;
    QDBusConnection clientConnection = bus.connect();
    ScriptedControls controls;
    std::unique_ptr<MprisNowPlaying> service;
    std::unique_ptr<BusClient> client;
    BusSignalRecorder changed;
};

TEST_F(MprisNowPlayingTest, AnEmptyPlayerStandsOnTheBusStoppedWithoutATrack) {
    service->start();
    EXPECT_EQ(service->busName(), "org.mpris.MediaPlayer2.vellis");
    EXPECT_EQ(client->property(rootInterface, "Identity"), "Vellis");
    EXPECT_EQ(client->property(rootInterface, "DesktopEntry"), "app.vellis.Vellis");
    EXPECT_EQ(client->property(rootInterface, "CanRaise"), false);
    EXPECT_EQ(client->property(rootInterface, "CanQuit"), false);
    EXPECT_EQ(client->property(rootInterface, "HasTrackList"), false);
    EXPECT_EQ(property("PlaybackStatus"), "Stopped");
    EXPECT_EQ(trackPath(metadata()), noTrack);
    // The track id is the only entry. It must be there even with nothing loaded, with the path
    // that stands for no track.
    EXPECT_EQ(metadata().size(), 1);
    EXPECT_EQ(property("Position").toLongLong(), 0);
    // CanControl stays true without a recording; the lack of one shows in the narrower properties
    // below.
    EXPECT_EQ(property("CanControl"), true);
    for (const char* name : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        EXPECT_EQ(property(name), false) << name;

    // Commands reach no one: there is no player yet, and then a player with nothing loaded.
    call("Play");
    service->attach(controls);
    call("PlayPause");
    call("Seek", {qlonglong(5'000'000)});
    EXPECT_TRUE(controls.commands.isEmpty()) << controls.commands.join(", ").toStdString();
}

// A player is replaced before the old one is gone (its entry rebuilt while a view still holds
// it): the old one leaving must not take the newer one's place on the display.
TEST_F(MprisNowPlayingTest, AnOlderPlayerLeavingKeepsTheNewerInCharge) {
    startWithPlayer();
    ScriptedControls newer;
    service->attach(newer);
    service->detach(controls);
    service->publish(loaded("note-1", true));
    call("PlayPause");
    EXPECT_EQ(newer.commands, QStringList{"toggle"});
    EXPECT_TRUE(controls.commands.isEmpty());
    EXPECT_EQ(property("PlaybackStatus"), "Playing");
    // Detaching the player that is in charge does clear the published state, unlike the detach of
    // the older one above.
    service->detach(newer);
    EXPECT_EQ(property("PlaybackStatus"), "Stopped");
}

TEST_F(MprisNowPlayingTest, ChangesAreAnnouncedOnceEachAndThePositionIsReadWhenAsked) {
    startWithPlayer();
    // Attaching a player with nothing loaded changes no property, so it is not announced.
    EXPECT_TRUE(announced().isEmpty());

    service->publish(loaded("note-1"));
    QList<QVariantMap> changes = announced();
    // Everything changed by one publish travels in a single signal.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value("PlaybackStatus"), "Paused");
    EXPECT_EQ(changes[0].value("CanPlay"), true);
    EXPECT_EQ(changes[0].value("CanPause"), true);
    EXPECT_EQ(changes[0].value("CanSeek"), true);
    EXPECT_EQ(changes[0].value("MinimumRate"), 0.75);
    EXPECT_EQ(changes[0].value("MaximumRate"), 2.0);
    EXPECT_FALSE(changes[0].contains("Rate"));  // 1.0 before and after
    const QVariantMap shown = asMap(changes[0].value("Metadata"));
    EXPECT_EQ(shown.value("xesam:title"), "Walk to the station");
    EXPECT_EQ(shown.value("xesam:album"), "Vellis");
    EXPECT_EQ(shown.value("mpris:artUrl"), "file:///tmp/art%20work.png");
    EXPECT_FALSE(shown.contains("mpris:length"));  // not known yet
    EXPECT_EQ(trackPath(shown), MprisPlayerAdaptor::trackId("note-1").path());

    // The steps build on each other: every state is compared with the one published before it, so
    // their order matters. The second step changes only the duration, which appears as a change of
    // Metadata because the length is an entry in that map. Publishing an equal state must send no
    // signal at all.
    const struct {
        NowPlayingState state;
        QStringList announcedNames;
    } steps[] = {
        {loaded("note-1", true), {"PlaybackStatus"}},
        {loaded("note-1", true, 95'500ms), {"Metadata"}},
        {loaded("note-1", true, 95'500ms, 1.5), {"Rate"}},
        {loaded("note-1", true, 95'500ms, 1.5), {}},  // the same state again
        {loaded("note-1", false, 95'500ms, 1.5), {"PlaybackStatus"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.announcedNames.join(",").toStdString());
        service->publish(step.state);
        changes = announced();
        if (step.announcedNames.isEmpty()) {
            EXPECT_TRUE(changes.isEmpty());
            continue;
        }
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0].keys(), step.announcedNames);
    }
    // Milliseconds times 1000: 95,500 ms are published as 95,500,000 µs.
    EXPECT_EQ(metadata().value("mpris:length").toLongLong(), 95'500'000);
    EXPECT_EQ(property("Rate"), 1.5);
    EXPECT_EQ(property("PlaybackStatus"), "Paused");

    // The position moves without a word on the bus and is read from the player when asked.
    controls.at = 42'250ms;
    EXPECT_EQ(property("Position").toLongLong(), 42'250'000);
    EXPECT_TRUE(announced().isEmpty());

    // A player that leaves takes its recording with it.
    service->detach(controls);
    changes = announced();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].value("PlaybackStatus"), "Stopped");
    EXPECT_EQ(trackPath(asMap(changes[0].value("Metadata"))), noTrack);
    EXPECT_EQ(changes[0].value("CanPlay"), false);
}

TEST_F(MprisNowPlayingTest, CommandsFromTheBusReachThePlayerWithinTheRecording) {
    startWithPlayer();
    const QDBusObjectPath track = MprisPlayerAdaptor::trackId("note-1");
    // Each row sets where the player stands and names the one command it should hear, or none.
    // Seek takes an offset: 10,000,000 µs from 30 s gives 40,000 ms, and 60 s back from 30 s would
    // be -30 s and is held at 0. From 95 s, ten seconds more pass the end at 100 s and stop the
    // player. The largest possible offset must do the same; a sum that wrapped round to a negative
    // number would come out as a seek to 0.
    const struct {
        const char* method;
        QVariantList arguments;
        Millis at;
        QStringList expected;
    } cases[] = {
        {"Play", {}, 0ms, {"play"}},
        {"Pause", {}, 0ms, {"pause"}},
        {"PlayPause", {}, 0ms, {"toggle"}},
        {"Stop", {}, 0ms, {"stop"}},
        {"Seek", {qlonglong(10'000'000)}, 30s, {"seek 40000"}},
        {"Seek", {qlonglong(-60'000'000)}, 30s, {"seek 0"}},  // not before the start
        {"Seek", {qlonglong(10'000'000)}, 95s, {"stop"}},     // past the end: no next track
        {"Seek", {std::numeric_limits<qlonglong>::max()}, 95s, {"stop"}},
        {"SetPosition", {QVariant::fromValue(track), qlonglong(20'000'000)}, 0ms, {"seek 20000"}},
        {"SetPosition", {QVariant::fromValue(track), qlonglong(100'000'000)}, 0ms, {"seek 100000"}},
        {"SetPosition", {QVariant::fromValue(track), qlonglong(100'000'001)}, 0ms, {}},  // past the end
        {"SetPosition", {QVariant::fromValue(track), qlonglong(-1)}, 0ms, {}},
        {"SetPosition",
         {QVariant::fromValue(MprisPlayerAdaptor::trackId("note-2")), qlonglong(20'000'000)},
         0ms,
         {}},  // meant for another recording
        {"Next", {}, 0ms, {}},
        {"Previous", {}, 0ms, {}},
        {"OpenUri", {QString("file:///tmp/other.m4a")}, 0ms, {}},
    };
    // Published once for all rows. The scripted controls never change the state, so each row
    // starts from the same playing recording of 100 s. SetPosition takes an absolute place and the
    // end itself is still allowed. One microsecond beyond it is refused, although 100,000,001 µs
    // cut to whole milliseconds would again be 100,000, so the limit has to be checked before
    // rounding.
    service->publish(loaded("note-1", true, 100s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        controls.commands.clear();
        controls.at = c.at;
        call(c.method, c.arguments);
        EXPECT_EQ(controls.commands, c.expected);
    }

    // The rate is a property that may be set; 0 means pause. The volume is not the player's to set.
    const struct {
        double rate;
        QStringList expected;
    } rates[] = {{1.5, {"rate 1.5"}}, {0.0, {"pause"}}};
    for (const auto& r : rates) {
        controls.commands.clear();
        // setProperty returns the name of the D-Bus error, and an empty string when the value was
        // accepted.
        EXPECT_EQ(client->setProperty(playerInterface, "Rate", r.rate), "");
        EXPECT_EQ(controls.commands, r.expected);
    }
    EXPECT_EQ(client->setProperty(playerInterface, "Volume", 0.5),
              "org.freedesktop.DBus.Error.PropertyReadOnly");
    EXPECT_EQ(property("Volume"), 1.0);
}

// Anyone on the session bus may call the object: it answers only the methods the two media
// player interfaces define, and of its properties only the rate may be set.
TEST_F(MprisNowPlayingTest, OnlyTheMediaPlayerInterfacesAnswerOnTheBus) {
    startWithPlayer();
    service->publish(loaded("note-1", true, 100s));

    // Collects the methods of each interface from the introspection data. Method elements lie
    // inside their interface element, so the last interface name read is the one a method belongs
    // to.
    QMap<QString, QStringList> methods;
    QXmlStreamReader xml(client->introspect());
    QString interface;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"interface") {
            interface = xml.attributes().value("name").toString();
            // The lookup alone inserts an empty list, so an interface without methods also appears
            // in the keys compared below.
            methods[interface];
        } else if (xml.name() == u"method") {
            methods[interface] << xml.attributes().value("name").toString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The order within the introspection data is of no interest, so the names are sorted. The
    // map's keys come out sorted by themselves, and the expected lists are written alphabetically
    // to match.
    for (QStringList& names : methods) names.sort();
    EXPECT_EQ(methods.keys(),
              (QStringList{"org.freedesktop.DBus.Introspectable", "org.freedesktop.DBus.Peer",
                           "org.freedesktop.DBus.Properties", rootInterface, playerInterface}));
    EXPECT_EQ(methods[rootInterface], (QStringList{"Quit", "Raise"}));
    EXPECT_EQ(methods[playerInterface], (QStringList{"Next", "OpenUri", "Pause", "Play", "PlayPause",
                                                     "Previous", "Seek", "SetPosition", "Stop"}));

    const struct {
        QString interface;
        const char* method;
    } refused[] = {
        {playerInterface, "deleteLater"},  // a slot every QObject has
        {"", "deleteLater"},
        {playerInterface, "start"},
        {rootInterface, "PlayPause"},  // a method of the other interface
        {"org.mpris.MediaPlayer2.TrackList", "GoTo"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.method);
        EXPECT_EQ(client->call(r.interface, r.method).type(), QDBusMessage::ErrorMessage);
    }
    EXPECT_EQ(client->setProperty(playerInterface, "PlaybackStatus", "Stopped"),
              "org.freedesktop.DBus.Error.PropertyReadOnly");
    EXPECT_EQ(client->setProperty(rootInterface, "Identity", "Other"),
              "org.freedesktop.DBus.Error.PropertyReadOnly");
    // Refused calls must leave no trace: no command reached the player and the properties read as
    // before.
    EXPECT_TRUE(controls.commands.isEmpty()) << controls.commands.join(", ").toStdString();
    EXPECT_EQ(property("PlaybackStatus"), "Playing");
    EXPECT_EQ(client->property(rootInterface, "Identity"), "Vellis");
}

// The bus sees the note's title and nothing else of it: no artwork while there is none.
TEST_F(MprisNowPlayingTest, TheMetadataHoldsOnlyWhatTheDisplayShows) {
    startWithPlayer();
    NowPlayingState state = loaded("note-1", true, 100s);
    service->publish(state);
    EXPECT_EQ(metadata().keys(),
              (QStringList{"mpris:artUrl", "mpris:length", "mpris:trackid", "xesam:album", "xesam:title"}));
    // Artwork is optional in the item. Without it the key is left out altogether and not sent as
    // an empty address.
    state.item->artwork.reset();
    service->publish(state);
    EXPECT_EQ(metadata().keys(),
              (QStringList{"mpris:length", "mpris:trackid", "xesam:album", "xesam:title"}));
}

TEST_F(MprisNowPlayingTest, AJumpIsAnnouncedAsSeekedInMicroseconds) {
    BusSignalRecorder seeked;
    ASSERT_TRUE(
        seeked.listen(clientConnection, MprisNowPlaying::serviceName, path, playerInterface, "Seeked"));
    startWithPlayer();
    service->publish(loaded("note-1", true, 100s));
    service->seeked(12'345ms);
    // A jump to the very start is announced like any other; 0 is not taken to mean that there is
    // nothing to say.
    service->seeked(0ms);
    // Called only for the property read it makes, which waits until both Seeked signals have
    // arrived. Its result is not needed.
    announced();
    ASSERT_EQ(seeked.received.size(), 2);
    EXPECT_EQ(seeked.received[0].arguments().value(0).toLongLong(), 12'345'000);
    EXPECT_EQ(seeked.received[1].arguments().value(0).toLongLong(), 0);
}

TEST_F(MprisNowPlayingTest, TrackIdsAreObjectPathsThatKeepNotesApart) {
    // The ids are picked to collide under careless escaping. Replacing odd characters with an
    // underscore would make "a-b" and "a b" the same. Writing the hyphen as its hex code 2d after
    // an underscore would turn "a-b" into "a_2db", which is itself an id here, so the underscore
    // needs escaping too. The empty id must still yield a last element, because an object path may
    // not end in a slash.
    const QString ids[] = {"3f2a9c1e-7b4d-4e8f-9a10-2b3c4d5e6f70", "a_2db", "a-b", "a b", "Grüße/..", ""};
    QStringList paths;
    const QRegularExpression valid("^/app/vellis/note/[A-Za-z0-9_]+$");
    for (const QString& id : ids) {
        const QString trackPath = MprisPlayerAdaptor::trackId(id).path();
        EXPECT_TRUE(valid.match(trackPath).hasMatch()) << trackPath.toStdString();
        // The same id has to give the same path each time: SetPosition is accepted only if the
        // caller's track matches the one published.
        EXPECT_EQ(trackPath, MprisPlayerAdaptor::trackId(id).path());
        EXPECT_FALSE(paths.contains(trackPath)) << trackPath.toStdString();
        paths << trackPath;
    }

    // Such an id travels on the bus and a position set for it is taken.
    startWithPlayer();
    service->publish(loaded("Grüße/..", false, 10s));
    EXPECT_EQ(trackPath(metadata()), MprisPlayerAdaptor::trackId("Grüße/..").path());
    call("SetPosition", {QVariant::fromValue(MprisPlayerAdaptor::trackId("Grüße/..")), qlonglong(1'000'000)});
    EXPECT_EQ(controls.commands, QStringList{"seek 1000"});
}

TEST_F(MprisNowPlayingTest, ASecondInstanceTakesANameOfItsOwn) {
    QDBusConnection first = bus.connect();
    // Another connection takes the usual name first, as a running instance would. The service then
    // has to add its process id to the name.
    ASSERT_TRUE(first.registerService(MprisNowPlaying::serviceName));
    service->start();
    const QString expected =
        QString("org.mpris.MediaPlayer2.vellis.instance%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(service->busName(), expected);
    // A new client is needed here, since the fixture's own one addresses the usual name, which
    // belongs to the other connection.
    EXPECT_EQ(BusClient(clientConnection, expected, path).property(rootInterface, "Identity"), "Vellis");
    // Settling for the longer name is not a failure and is not logged as one.
    EXPECT_TRUE(logged(MprisNowPlaying::unavailableEvent).isEmpty());
}

TEST(MprisNowPlaying, WithoutABusItLogsOnceAndTheRestGoesOnUnseen) {
    testing::TempFolder folder;
    testing::ManualClock clock;
    EventLog log{clock};
    testing::runTask(log.init(folder.path()));
    const QString name = "vellis-test-no-session-bus";
    {
        // The inner block ends the service's life before its named connection is removed below.
        MprisNowPlaying service(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", name), log);
        ScriptedControls controls;
        service.start();
        // The second start fails like the first but must not add a second line to the log, as the
        // count at the end shows.
        service.start();
        EXPECT_TRUE(service.busName().isEmpty());
        service.attach(controls);
        service.publish(loaded("note-1", true, 10s));
        service.seeked(5s);
        // The state is kept even though nobody can read it over a bus, and detaching resets it
        // just as it does with one.
        EXPECT_EQ(service.state(), loaded("note-1", true, 10s));
        service.detach(controls);
        EXPECT_EQ(service.state(), NowPlayingState{});
    }
    QDBusConnection::disconnectFromBus(name);
    log.waitForWrites();
    const QString text = QString::fromUtf8(testing::readFileBytes(folder.file(EventLog::currentFileName)));
    EXPECT_EQ(text.count(MprisNowPlaying::unavailableEvent), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("no session bus")) << text.toStdString();
}

}  // namespace
}  // namespace vellis
