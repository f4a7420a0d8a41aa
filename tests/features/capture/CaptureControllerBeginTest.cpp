#include "CaptureControllerFixture.h"

#include "base/framework/AppPaths.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/pipeline/audio/PendingSourceAudio.h"
#include "features/capture/CloudConsent.h"
#include "platform/channels/ChannelErrors.h"
#include "standins/SyncStandIns.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>

namespace vellis::testing {
namespace {

const QString kRecordingChannel = QStringLiteral("app.vellis/recording");

InputDevice device(const QString& id, const QString& label, InputDeviceKind kind = InputDeviceKind::usb) {
    return InputDevice{id, label, kind};
}

class CaptureBeginTest : public CaptureControllerFixture {
protected:
    // A statement straight on the connection, for faults the database should raise.
    void onDatabase(const QString& sql) {
        store->db->runBlocking([sql](SqlCrdt& crdt) { SqliteStatement::execute(crdt.db(), sql); });
    }

    // Nothing of a capture is left: no note, no raw file, no indicator, no live microphone.
    void expectNothingLeft(const char* what) {
        EXPECT_TRUE(allNotes().isEmpty()) << what;
        EXPECT_TRUE(pendingRawFiles().isEmpty()) << what;
        const QStringList indicator = recordingCalls();
        if (indicator.contains("start")) EXPECT_EQ(indicator.last(), "stop") << what;
        const qsizetype started = script->calls.lastIndexOf(QRegularExpression("^start "));
        if (started >= 0) EXPECT_TRUE(script->calls.mid(started).contains("stop")) << what;
    }
};

TEST_F(CaptureBeginTest, ARecordingStartsIntoAPendingPlaceholderWithItsRawFileAndTheIndicator) {
    settings().setDefaultStyle(NoteStyle::prose);
    begin();

    const CaptureState& state = capture->state();
    EXPECT_EQ(state.stage, CaptureStage::recording);
    EXPECT_EQ(state.style, NoteStyle::prose);
    EXPECT_EQ(state.activeMicLabel, "Built-in Microphone");
    EXPECT_EQ(state.micNotice, std::nullopt);
    ASSERT_TRUE(state.activeNoteId);
    EXPECT_TRUE(capture->createdNote());

    const std::optional<Note> placeholder = note(*state.activeNoteId);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->title, "Recording…");
    EXPECT_TRUE(placeholder->pending);
    ASSERT_EQ(placeholder->blocks.size(), 1);
    EXPECT_EQ(placeholder->blocks[0].type, NoteBlockType::paragraph);
    EXPECT_EQ(placeholder->blocks[0].text, "Capturing audio for note transcription…");
    const QList<Notebook> notebooks = runTask(store->repositories.notebooks->getNotebooks());
    EXPECT_EQ(placeholder->notebookId, notebooks.front().id);

    EXPECT_EQ(pendingRawFiles(), QStringList{*state.activeNoteId + ".pcm"});
    EXPECT_EQ(recordingCalls(), QStringList{"start"});
    EXPECT_TRUE(script->calls.contains("start alsa_input.pci-0000_00_1f.3.analog-stereo"));
}

TEST_F(CaptureBeginTest, StartFailuresEndInTheirErrorsWithoutANote) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString error;  // the whole message, or its first line when it goes on
        std::optional<QString> title;
        bool messageGoesOn = false;
    };
    const Case cases[] = {
        {"permission refused", [this] { script->permission = false; },
         "Microphone permission is needed to record.", std::nullopt},
        {"no input device", [this] { script->devices.clear(); },
         "Vellis couldn’t find a microphone to record from. Connect one and try again.",
         "No microphone found"},
        {"the indicator refuses to start",
         [this] {
             channels().failWith(kRecordingChannel, "start",
                                 PlatformException("UNAVAILABLE", QString("no indicator")));
         },
         "Could not start recording.", std::nullopt, true},
        {"the default input is not there",
         [this] {
             script->listFailure = "no list";
             script->startFailures.insert("", "Input device not found");
         },
         "Vellis couldn’t find a microphone to record from. Connect one and try again.",
         "No microphone found"},
        {"the input fails for another reason",
         [this] {
             script->listFailure = "no list";
             script->startFailures.insert("", "the sound server hung up");
         },
         "Could not start recording.\nthe sound server hung up", std::nullopt},
        {"the stream fails before any audio",
         [this] {
             script->chunks.clear();
             script->streamError = "PCM reader failed to initialize: OpenError";
         },
         "Vellis couldn’t open your microphone. Another app may be using it — close it, then try again.",
         "Microphone unavailable"},
    };
    for (const Case& c : cases) {
        *script = RecorderScript{};
        script->devices = {device("mic", "Mic")};
        script->answerDelayMs = 2;
        channels().answer(kRecordingChannel, "start", QVariant());
        channels().calls.clear();
        c.arrange();

        begin();
        ASSERT_TRUE(waitUntil([this] { return capture->state().stage == CaptureStage::error; })) << c.name;
        processEvents(5);  // the placeholder's clean-up
        ASSERT_TRUE(waitUntil([this] { return allNotes().isEmpty(); }, 2'000)) << c.name;

        const CaptureState& state = capture->state();
        ASSERT_TRUE(state.error) << c.name;
        if (c.messageGoesOn) {
            EXPECT_TRUE(state.error->startsWith(c.error + "\n"))
                << c.name << ": " << state.error->toStdString();
        } else {
            EXPECT_EQ(*state.error, c.error) << c.name;
        }
        EXPECT_EQ(state.errorTitle, c.title) << c.name;
        EXPECT_EQ(state.activeNoteId, std::nullopt) << c.name;
        expectNothingLeft(c.name);
    }
}

TEST_F(CaptureBeginTest, TheStoredMicrophoneRecordsElseTheFirstListedAndAnInputThatWillNotOpenFallsBackOnce) {
    struct Case {
        const char* name;
        QList<InputDevice> devices;
        std::optional<QString> listFailure;
        std::optional<QString> storedId;
        std::optional<QString> storedLabel;
        QStringList failingInputs;
        QStringList expectedStarts;
        QString expectedLabel;
        std::optional<QString> expectedNotice;
    };
    const QString fallbackNotice =
        "Your phone microphone wasn’t available. Defaulting to the phone mic for this recording.";
    const Case cases[] = {
        {"the stored input",
         {device("a", "Desk"), device("b", " Headset ")},
         {},
         "b",
         "Headset",
         {},
         {"start b"},
         "Headset",
         std::nullopt},
        {"the stored input is gone",
         {device("a", "Desk"), device("b", "Headset")},
         {},
         "gone",
         "Gone",
         {},
         {"start a"},
         "Desk",
         std::nullopt},
        {"nothing stored", {device("a", "Desk")}, {}, {}, {}, {}, {"start a"}, "Desk", std::nullopt},
        {"an input without a label",
         {device("a", "  ")},
         {},
         {},
         {},
         {},
         {"start a"},
         "System default",
         std::nullopt},
        {"the stored input will not open",
         {device("a", "Desk"), device("b", "Headset")},
         {},
         "b",
         "Headset",
         {"b"},
         {"start b", "start default"},
         "Headset",
         fallbackNotice},
        {"the list cannot be read",
         {},
         "no list",
         "b",
         "Headset",
         {},
         {"start default"},
         "Headset",
         std::nullopt},
        {"the list cannot be read, nothing stored",
         {},
         "no list",
         {},
         {},
         {},
         {"start default"},
         "System default",
         std::nullopt},
    };
    for (const Case& c : cases) {
        *script = RecorderScript{};
        script->devices = c.devices;
        script->listFailure = c.listFailure;
        for (const QString& id : c.failingInputs)
            script->startFailures.insert(id, "setPreferredInput: failed");
        settings().setMicDevice(c.storedId, c.storedLabel);

        begin();
        const CaptureState state = capture->state();
        EXPECT_EQ(state.stage, CaptureStage::recording) << c.name;
        QStringList starts;
        for (const QString& call : std::as_const(script->calls))
            if (call.startsWith("start ")) starts << call;
        EXPECT_EQ(starts, c.expectedStarts) << c.name;
        EXPECT_EQ(state.activeMicLabel, c.expectedLabel) << c.name;
        EXPECT_EQ(state.micNotice, c.expectedNotice) << c.name;
        runTask(capture->discard());
    }
}

TEST_F(CaptureBeginTest, WithEveryNotebookInTheTrashTheRecordingGoesIntoAFreshNotesNotebook) {
    const QString seeded = runTask(store->repositories.notebooks->getNotebooks()).front().id;
    runTask(store->repositories.trash->trashNotebook(seeded));

    begin();
    ASSERT_EQ(capture->state().stage, CaptureStage::recording);
    const QList<Notebook> notebooks = runTask(store->repositories.notebooks->getNotebooks());
    ASSERT_EQ(notebooks.size(), 1);
    EXPECT_EQ(notebooks.front().name, "Notes");
    EXPECT_NE(notebooks.front().id, seeded);
    EXPECT_EQ(note(*capture->state().activeNoteId)->notebookId, notebooks.front().id);
}

TEST_F(CaptureBeginTest, WhenNoNotebookCanBeMadeTheRecordingFailsToStartWithoutANote) {
    runTask(store->repositories.trash->trashNotebook(
        runTask(store->repositories.notebooks->getNotebooks()).front().id));
    onDatabase(
        "CREATE TEMP TRIGGER no_notebooks BEFORE INSERT ON notebooks BEGIN SELECT RAISE(ABORT, 'disk is "
        "full'); END");

    begin();
    const CaptureState& state = capture->state();
    EXPECT_EQ(state.stage, CaptureStage::error);
    ASSERT_TRUE(state.error);
    EXPECT_TRUE(state.error->startsWith("Could not start recording.\n")) << state.error->toStdString();
    EXPECT_TRUE(state.error->contains("disk is full")) << state.error->toStdString();
    expectNothingLeft("no notebook");
    // The microphone was never opened.
    EXPECT_FALSE(script->calls.contains(QRegularExpression("^start ")));
}

TEST_F(CaptureBeginTest, OnlyASignedInUserWithCloudProcessingOnAndConsentGivenRecordsForTheCloud) {
    const struct {
        bool signedIn;
        bool cloudOn;
        bool consented;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        container->read(accountControllerProvider)
            ->set(AccountState{c.signedIn ? AccountStatus::signedIn : AccountStatus::signedOut, {}});
        settings().setCloudProcessingEnabled(c.cloudOn);
        preferences->remove(QString::fromLatin1(prefs::cloudConsented.key));
        if (c.consented) setCloudConsented(*preferences);
        begin();
        EXPECT_EQ(capture->viaCloud(), c.signedIn && c.cloudOn && c.consented)
            << c.signedIn << c.cloudOn << c.consented;
        runTask(capture->discard());
    }
}

QCoro::Task<> beginAndMark(std::shared_ptr<CaptureController> capture, std::optional<QString> notebookId,
                           bool* done) {
    co_await capture->begin(std::move(notebookId));
    *done = true;
}

TEST_F(CaptureBeginTest, ADiscardWhileBeginWaitsOnAnyStepLeavesTheInitialStateAndNothingElse) {
    script->answerDelayMs = 25;
    channels().answerDelayMs = 25;
    const auto recorderAsked = [this](const QString& call) {
        return [this, call] { return script->calls.contains(call); };
    };
    const auto hostAsked = [this](const char* channel, const char* method) {
        return [this, channel, method] { return channels().methodsCalledOn(channel).contains(method); };
    };
    struct Case {
        const char* step;
        std::function<bool()> inFlight;
        bool holdDatabase = false;
    };
    const Case cases[] = {
        {"asking for permission", recorderAsked("permission")},
        {"listing the inputs", recorderAsked("list")},
        {"making the placeholder", recorderAsked("list"), true},
        {"reading the device statistics", hostAsked("app.vellis/device_stats", "read")},
        {"starting the indicator", hostAsked("app.vellis/recording", "start")},
        {"opening the microphone", recorderAsked("start alsa_input.pci-0000_00_1f.3.analog-stereo")},
    };
    for (const Case& c : cases) {
        script->calls.clear();
        channels().calls.clear();
        // With its notebook given, the first job of begin on the database makes the placeholder.
        std::optional<QString> notebookId;
        if (c.holdDatabase) notebookId = runTask(store->repositories.notebooks->getNotebooks()).front().id;
        QSemaphore database;
        bool isDatabaseHeld = false;
        // A failed expectation must not leave the database thread waiting.
        const auto letGo = qScopeGuard([&] {
            if (isDatabaseHeld) database.release();
        });
        std::optional<QCoro::Task<>> held;
        if (c.holdDatabase) {
            isDatabaseHeld = true;
            // Every job queues behind this one until it is let go.
            held.emplace(store->db->run([&database](SqlCrdt&) { database.acquire(); }));
        }
        bool begun = false;
        auto running = beginAndMark(capture, notebookId, &begun);
        ASSERT_TRUE(waitUntil(c.inFlight)) << c.step;
        if (c.holdDatabase) waitUntil([] { return false; }, 100);  // past the listing, up to the database
        ASSERT_FALSE(begun) << c.step;

        runTask(capture->discard());
        if (std::exchange(isDatabaseHeld, false)) database.release();
        ASSERT_TRUE(waitUntil([&begun] { return begun; })) << c.step;
        if (held) runTask(std::move(*held));
        processEvents(10);

        EXPECT_EQ(capture->state(), CaptureState{}) << c.step;
        EXPECT_FALSE(capture->createdNote()) << c.step;
        expectNothingLeft(c.step);
        EXPECT_TRUE(recordingCalls().contains("stop")) << c.step;
    }
}

}  // namespace
}  // namespace vellis::testing
