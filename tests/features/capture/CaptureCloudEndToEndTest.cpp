// One capture on the cloud road through the account's real client: the recording goes to the
// loopback service, whose event streams arrive in pieces, and ends in a finished note.
#include "CaptureCloudFixture.h"
#include "core/sync/AccountController.h"
#include "fakes/account_service/LoopbackAccountService.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/providers/CloudProcessingProvider.h"
#include "features/notes/providers/NoteStoreProviders.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace vellis::testing {
namespace {

using Json = nlohmann::ordered_json;

// Awaits the container's housekeeping provider and hands the result on. The container comes as a
// plain pointer parameter, which a coroutine copies into its own frame, so the pointer stays
// readable after the first suspension; the container itself must outlive the task.
QCoro::Task<std::shared_ptr<SyncHousekeeping>> housekeepingOf(ProviderContainer* container) {
    std::shared_ptr<SyncHousekeeping> housekeeping = co_await container->future(syncHousekeepingProvider);
    co_return housekeeping;
}

// Builds one server-sent event: a name line, a data line and the blank line that ends it. dump()
// without an indent escapes line breaks inside strings, so the JSON stays on a single data line.
// With the name token and the text "a" it gives "event: token", then "data: {"text":"a"}", then an
// empty line.
QByteArray event(const char* name, const Json& data) {
    return QByteArray("event: ") + name + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
}

class CaptureCloudEndToEndTest : public CaptureControllerFixture {
protected:
    CaptureCloudEndToEndTest() {
        // The service counts in seconds and the test clock in milliseconds, hence the division.
        // Both sides read the same clock, so they agree about the time.
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
        AccountController::Services services;
        services.secrets = secrets;
        services.preferences = preferences;
        // This lambda is no coroutine itself: it passes its captured pointer to housekeepingOf, so
        // the running task does not depend on the closure's captures.
        services.housekeeping = [container = container.get()] { return housekeepingOf(container); };
        services.baseAddress = service.baseAddress();
        services.clock = &clock;
        services.log = &log;
        account = std::make_shared<AccountController>(std::move(services));
        account->start();
        container->overrideWith(accountControllerProvider, account);
        // start() settles the account's status in the background. Signing up waits until the
        // status has left unknown, so the two do not overlap.
        EXPECT_TRUE(waitUntil([&] { return account->state().status != AccountStatus::unknown; }));
        runTask(account->startEmailVerification("ann@example.com"));
        runTask(account->signUp("ann@example.com", "pw", AccountBook::emailCode));
        settings().setCloudProcessingEnabled(true);
        setCloudConsented(*preferences);
        // Drops what signing up sent, so the recorded requests begin with the capture.
        service.clearRequests();
    }
    // Closes the controller while the loopback service, the clock and the log it was given still
    // exist.
    ~CaptureCloudEndToEndTest() override { account->close(); }

    // Records two seconds of voice and stops; the id of the recording's note.
    QString recordAndStop() {
        // The script must be in place before begin(), which starts the recording that deliverAll()
        // then feeds.
        script->chunks = chunksOf(voicedPcm(2));
        begin();
        deliverAll();
        // Read before stop(), while the recording is still the active capture. Without an active
        // note the result is an empty string, which the comparison with the saved id would show.
        const QString id = capture->state().activeNoteId.value_or(QString());
        stop();
        return id;
    }

    // Declared before the controller, so it is built first, when the constructor needs its
    // address, and destroyed after this class has let go of the controller.
    LoopbackAccountService service;
    std::shared_ptr<AccountController> account;
};

TEST_F(CaptureCloudEndToEndTest, ARecordingStreamedThroughTheServiceEndsInAFinishedNote) {
    ASSERT_EQ(account->state().status, AccountStatus::signedIn);
    // Checks that the cloud entry leads to the account's own controller, so that the capture below
    // really crosses the loopback service.
    ASSERT_EQ(container->read(cloudProcessingProvider).get(), static_cast<CloudProcessing*>(account.get()));
    service.scriptNext("GET", "/zov/estimate",
                       ServiceAnswer::json(200, R"({"prep":{"interceptMs":100,"slopePerByte":0.001},)"
                                                R"("speed":{"interceptMs":500,"slopePerByte":0.01}})"));
    // The second chunk is split inside its JSON object, after "total", so the client has to hold
    // an unfinished data line until the rest arrives. The chunks carry separate pieces of text;
    // the transcript event carries the whole, which is what the note must store.
    service.scriptStream(
        "POST", "/zov/transcribe",
        ScriptedEventStream::inPieces(
            {event("status", {{"stage", "transcribing"}}),
             event("transcript.chunk", {{"index", 0}, {"total", 2}, {"text", "we"}}),
             // One event cut across two writes.
             "event: transcript.chunk\ndata: {\"index\":1,\"total\":2,", "\"text\":\"planned the week\"}\n\n",
             event("transcript", {{"text", "we planned the week"}}),
             event("done", {{"stats", {{"asrModel", "cloud-asr"}, {"transcriptionMs", 1'200}}}})},
            10));
    // Joined, the tokens give a heading and two bullets, the last without a closing line break.
    // The done event brings a summary whose "Title:" line is expected to win over the heading
    // "Weekly plan", while its two bullets become the note's summary.
    service.scriptStream(
        "POST", "/zov/structure",
        ScriptedEventStream::inPieces(
            {event("token", {{"text", "# Weekly plan\n\n"}}),
             event("token", {{"text", "- book the venue\n"}}),
             event("token", {{"text", "- send the agenda"}}),
             event("done", {{"summary", "Title: Plans for the week\n- the venue\n- the agenda"},
                            {"stats", {{"structureMs", 800}, {"formatModel", "cloud-llm"}}}})},
            10));

    const QString id = recordAndStop();
    const CaptureState& end = capture->state();
    ASSERT_EQ(end.stage, CaptureStage::done) << end.error.value_or("").toStdString();
    EXPECT_EQ(end.savedNoteId, id);

    const std::optional<Note> saved = note(id);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->pending);
    EXPECT_EQ(saved->title, "Plans for the week");
    EXPECT_EQ(textsOf(saved->blocks), (QStringList{"book the venue", "send the agenda"}));
    EXPECT_EQ(saved->summary, (QStringList{"the venue", "the agenda"}));
    EXPECT_EQ(saved->rawTranscript, "we planned the week");
    ASSERT_TRUE(saved->captureStats);
    EXPECT_EQ(saved->captureStats->asrBackend, "Cloud");
    EXPECT_EQ(saved->captureStats->asrModel, "cloud-asr");
    EXPECT_EQ(saved->captureStats->formatModel, "cloud-llm");
    EXPECT_EQ(saved->captureStats->structureMs, 800);

    // The service got the kept recording itself, and the transcript to shape, with the session's token.
    ASSERT_TRUE(saved->audioPath);
    // Opened through the note's own path, so the upload is compared byte for byte with the file
    // the note kept.
    QFile recording(*saved->audioPath);
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    const QList<RecordedRequest> uploads = service.requestsTo("POST", "/zov/transcribe");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].header("authorization"), "Bearer " + account->token()->toUtf8());
    // The form parts are compared by position, so their order counts: the mode comes first and the
    // recording's bytes last.
    const QList<FormPart> parts = formParts(uploads[0]);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].data, "speed");
    EXPECT_EQ(parts[1].data, "false");
    EXPECT_EQ(parts[3].data, recording.readAll());
    const QList<RecordedRequest> shapings = service.requestsTo("POST", "/zov/structure");
    ASSERT_EQ(shapings.size(), 1);
    const Json body = Json::parse(shapings[0].body.toStdString());
    EXPECT_EQ(body["text"], "we planned the week");
    EXPECT_EQ(body["style"], "outline");
    EXPECT_EQ(body["summaryOnly"], false);
    // The finished capture must leave nothing behind: no stream still open at the service, no raw
    // recording waiting to be converted, and no logged fallback.
    EXPECT_EQ(service.openStreamCount(), 0);
    EXPECT_TRUE(pendingRawFiles().isEmpty());
    EXPECT_TRUE(logged("capture.cloud-fallback").isEmpty());
}

}  // namespace
}  // namespace vellis::testing
