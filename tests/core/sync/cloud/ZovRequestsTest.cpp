// The three cloud-processing calls against the loopback service: what they send, how streamed
// events reach the callbacks as they arrive, how they fail, and cancelling.
#include "core/sync/SyncApiFixture.h"
#include "core/sync/cloud/CloudProcessing.h"

#include <QTest>

using namespace vellis;
using namespace vellis::testing;

namespace {

// Builds one event with CRLF line ends. The empty line at the end is part of it, since the reader
// hands an event over only when that line arrives. The data must fit on one line, because only its
// start gets the "data: " prefix.
QByteArray event(const QByteArray& name, const QByteArray& data) {
    return "event: " + name + "\r\ndata: " + data + "\r\n\r\n";
}

}  // namespace

// Gives each test a signed-up user and ready arguments whose callbacks write to a list. The
// callbacks hold that list, and the fixture's progress list, by reference, so both must outlive
// the running call.
class ZovRequestsTest : public SyncApiTest {
protected:
    ZovRequestsTest() : token(signUp(QStringLiteral("ann@example.com"))) {
        // Sets the client build that the transcription test later expects in the x-vellis-client
        // header.
        runTask(SyncApi::loadClientBuild([] { return QStringLiteral("57"); }));
        // Forgets what was received during the set-up, so that front() is the test's own first
        // call and an empty list means that the test sent nothing.
        service.clearRequests();
    }

    // The members are set in alphabetical order, while the request must carry text, style,
    // outline, prose, summary and summaryOnly in that order. The order on the wire therefore has
    // to come from the request code.
    CloudStructureArgs structureArgs(QStringList& calls) {
        CloudStructureArgs args;
        // The pointer is copied when the arguments are built, so a test that wants another cancel
        // token must replace the member before calling this.
        args.cancelToken = cancel;
        args.onDone = [&calls](const CloudProcessingResult& result) { calls << "done " + result.summary; };
        args.onToken = [&calls](const QString& piece) { calls << "token " + piece; };
        args.outline = QStringLiteral("Outline it.");
        args.prose = QStringLiteral("Write prose.");
        args.style = QStringLiteral("prose");
        args.summary = QStringLiteral("Sum up.");
        args.summaryOnly = true;
        args.text = QStringLiteral("Zoë said \"hi\"\nthen left.");
        return args;
    }

    // A recording of `size` bytes, and transcription arguments that log every callback.
    CloudTranscribeArgs transcribeArgs(QStringList& calls, qsizetype size) {
        const QString path = folder.file("rec ording.m4a");
        QByteArray bytes(size, '\0');
        // The values repeat every 256 bytes and, 7 being odd, take each byte value once in that
        // span. A recording of at least that size thus contains zeros, CR and LF, which the upload
        // must leave unchanged.
        for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i * 7);
        writeFileBytes(path, bytes);
        CloudTranscribeArgs args;
        args.audioPath = path;
        args.cancelToken = cancel;
        args.diarize = true;
        args.durationMs = 61234;
        args.mode = QStringLiteral("accuracy");
        args.onDone = [&calls](const CloudProcessingResult& result) {
            // Absent stats are logged as "done null", so a done event without them still leaves a
            // readable entry.
            calls << "done " + QString::fromStdString(result.stats.value_or(nullptr).dump());
        };
        args.onStatus = [&calls](const QString& stage) { calls << "status " + stage; };
        args.onTranscript = [&calls](const QString& text) { calls << "transcript " + text; };
        args.onTranscriptChunk = [&calls](int index, int total, const QString& text) {
            calls << QStringLiteral("chunk %1/%2 %3").arg(index).arg(total).arg(text);
        };
        args.onUploadProgress = [this](qint64 sent, qint64 total) { progress.append({sent, total}); };
        return args;
    }

    QString token;
    // Shared, so that a test can still cancel after its arguments were moved into the call.
    std::shared_ptr<ZovCancelToken> cancel = std::make_shared<ZovCancelToken>();
    QList<QPair<qint64, qint64>> progress;
};

TEST_F(ZovRequestsTest, TranscribeUploadsTheFieldsInOrderThenTheFileAndReadsItsEvents) {
    // A token event is mixed in and a transcript follows done. Neither may show up in the calls:
    // these arguments have no token callback, and nothing after done is handed over.
    service.scriptStream(
        "POST", "/zov/transcribe",
        ScriptedEventStream::inPieces(
            {event("status", R"({"stage":"preparing"})") + event("status", R"({"stage":"transcribing"})"),
             event("transcript.chunk", R"({"index":1,"total":2,"text":"Hello"})"),
             event("token", R"({"text":"dropped"})") +
                 event("transcript.chunk", R"({"index":2,"total":2,"text":"there"})"),
             event("transcript", R"({"text":"Hello there"})"),
             event("done", R"({"stats":{"audioSeconds":61.2}})"),
             event("transcript", R"({"text":"after done"})")},
            20));
    QStringList calls;
    runTask(api->processZovTranscribe(transcribeArgs(calls, 300'000), token));

    EXPECT_EQ(calls,
              (QStringList{"status preparing", "status transcribing", "chunk 1/2 Hello", "chunk 2/2 there",
                           "transcript Hello there", "done {\"audioSeconds\":61.2}"}));

    ASSERT_EQ(service.requests().size(), 1);
    const RecordedRequest& received = service.requests().front();
    EXPECT_EQ(received.endpoint(), "/zov/transcribe");
    EXPECT_EQ(received.header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(received.header("x-vellis-client"), "57");
    // With identity the service is asked not to compress the answer, so the event bytes arrive as
    // they were written.
    EXPECT_EQ(received.header("accept-encoding"), "identity");
    EXPECT_TRUE(received.header("content-type").startsWith("multipart/form-data; boundary="));
    const QList<FormPart> parts = formParts(received);
    ASSERT_EQ(parts.size(), 4);
    // The switch and the number travel as text: true becomes "true" and 61234 becomes "61234". The
    // loop below also fixes their order, ahead of the audio part.
    const QList<QPair<QByteArray, QByteArray>> fields{
        {"mode", "accuracy"}, {"diarize", "true"}, {"durationMs", "61234"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].header("content-disposition"), "form-data; name=\"" + fields[i].first + '"');
        EXPECT_EQ(parts[i].data, fields[i].second);
    }
    EXPECT_EQ(parts[3].header("content-disposition"),
              R"(form-data; name="audio"; filename="rec ording.m4a")");
    EXPECT_EQ(parts[3].header("content-type"), "application/octet-stream");
    EXPECT_EQ(parts[3].data, readFileBytes(folder.file("rec ording.m4a")));

    // Progress counts up to the whole body, never back.
    ASSERT_FALSE(progress.isEmpty());
    // The total is the size of the multipart body, so it counts boundaries, part headers and text
    // fields on top of the 300,000 audio bytes, and it must be right from the first report on. A
    // repeated count fails as well as a falling one.
    for (qsizetype i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, received.body.size());
        if (i > 0) EXPECT_GT(progress[i].first, progress[i - 1].first);
    }
    EXPECT_EQ(progress.back().first, received.body.size());
}

TEST_F(ZovRequestsTest, StructureSendsItsJsonInOrderAndHandsOverEachEventAsItArrives) {
    ScriptedEventStream stream = ScriptedEventStream::whole(event("token", R"({"text":"Zo\u00eb "})"));
    // Keeps the answer open behind its last piece. A callback seen before endOpenStreams can then
    // not come from reading the answer to its end first.
    stream.holdOpen = true;
    service.scriptStream("POST", "/zov/structure", stream);
    QStringList calls;
    // Started but not yet awaited: the wait below runs the event loop, in which the request is
    // sent and the callback is made.
    QCoro::Task<> run = api->processZovStructure(structureArgs(calls), token);

    // The first piece is handed over while the service still holds the stream open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList{QString::fromUtf8("token Zoë ")});
    EXPECT_EQ(service.openStreamCount(), 1);
    service.endOpenStreams();
    runTask(std::move(run));
    EXPECT_EQ(calls, QStringList{QString::fromUtf8("token Zoë ")});  // no "done": it ends all the same

    const RecordedRequest& received = service.requests().front();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.endpoint(), "/zov/structure");
    EXPECT_EQ(received.header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(received.header("accept-encoding"), "identity");
    EXPECT_EQ(received.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(
        QString::fromUtf8(received.body),
        QString::fromUtf8(R"({"text":"Zoë said \"hi\"\nthen left.","style":"prose","outline":"Outline it.",)"
                          R"("prose":"Write prose.","summary":"Sum up.","summaryOnly":true})"));
}

TEST_F(ZovRequestsTest, AnErrorStatusFailsWithTheBodysError) {
    struct Case {
        int status;
        QByteArray body;
        QString error;
        bool busy;
        bool busyGlobal;
    };
    // A string in "error" becomes the error text. A body that is not JSON, or whose error is no
    // string, is taken whole, so {"error":5} comes back as written, and an empty body gives
    // "request failed". The two 429 rows differ only in the global marker.
    for (const Case& c : {Case{429, R"({"error":"zov_busy_global"})", "zov_busy_global", true, true},
                          Case{429, R"({"error":"zov_busy"})", "zov_busy", true, false},
                          Case{500, "upstream exploded", "upstream exploded", false, false},
                          Case{400, "", "request failed", false, false},
                          Case{413, R"({"error":5})", R"({"error":5})", false, false}}) {
        service.scriptNext("POST", "/zov/structure", ServiceAnswer::json(c.status, c.body));
        QStringList calls;
        const SyncApiException failure =
            serviceFailureOf(api->processZovStructure(structureArgs(calls), token));
        EXPECT_EQ(failure.statusCode(), c.status) << c.body.toStdString();
        EXPECT_EQ(failure.error(), c.error);
        EXPECT_EQ(failure.isZovBusy(), c.busy);
        EXPECT_EQ(failure.isZovBusyGlobal(), c.busyGlobal);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(ZovRequestsTest, ACancelledTokenFailsAtOnceAndSendsNothing) {
    cancel->cancel();
    QStringList calls;
    const SyncApiException failure = serviceFailureOf(api->processZovStructure(structureArgs(calls), token));
    EXPECT_EQ(failure.statusCode(), 0);
    EXPECT_TRUE(failure.error().startsWith("network error: "));
    // Lets the event loop run a little longer, so that a request sent late would be recorded
    // before the check.
    QTest::qWait(50);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ZovRequestsTest, CancellingMidStreamStopsEveryLaterCallback) {
    // Cancelled from outside between two pieces, and from inside a callback with more events in the
    // same piece.
    for (const bool fromCallback : {false, true}) {
        SCOPED_TRACE(fromCallback ? "from a callback" : "between pieces");
        // A cancelled token stays cancelled and would end the second round before it began. The
        // new one must exist before structureArgs copies the pointer.
        cancel = std::make_shared<ZovCancelToken>();
        service.scriptStream("POST", "/zov/structure",
                             ScriptedEventStream::inPieces(
                                 {event("token", R"({"text":"a"})") + event("token", R"({"text":"b"})"),
                                  event("token", R"({"text":"c"})") + event("done", "{}")},
                                 200));
        QStringList calls;
        CloudStructureArgs args = structureArgs(calls);
        if (fromCallback) {
            // Inside this lambda, token is the cancel token and not the access token that the
            // fixture keeps under the same name.
            args.onToken = [&calls, token = cancel](const QString& piece) {
                calls << "token " + piece;
                token->cancel();
            };
        }
        QCoro::Task<> run = api->processZovStructure(std::move(args), this->token);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 5000));
        // In the callback round this is a second cancel, which must change nothing.
        cancel->cancel();
        const SyncApiException failure = serviceFailureOf(std::move(run));
        EXPECT_EQ(failure.statusCode(), 0);
        QTest::qWait(300);  // the service's next piece would have arrived by now
        // Events a and b arrive in one piece, so both are delivered before a cancel from outside.
        // When the callback for a cancels, b must be held back even though its bytes are already
        // there.
        EXPECT_EQ(calls, (fromCallback ? QStringList{"token a"} : QStringList{"token a", "token b"}));
    }
}

TEST_F(ZovRequestsTest, AConnectionDroppedMidEventFailsWithStatusZero) {
    // The second event breaks off inside its data line. At a regular end of the stream such a
    // remainder would be dropped without an error, so only the lost connection can make this call
    // fail.
    ScriptedEventStream stream =
        ScriptedEventStream::whole(event("token", R"({"text":"a"})") + "event: token\r\ndata: {\"te");
    stream.holdOpen = true;
    service.scriptStream("POST", "/zov/structure", stream);
    QStringList calls;
    QCoro::Task<> run = api->processZovStructure(structureArgs(calls), token);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 5000));
    service.dropOpenStreams();
    const SyncApiException failure = serviceFailureOf(std::move(run));
    EXPECT_EQ(failure.statusCode(), 0);
    EXPECT_TRUE(failure.error().startsWith("network error: "));
    EXPECT_EQ(calls, QStringList{"token a"});
}

TEST_F(ZovRequestsTest, AnUnreadableRecordingFailsBeforeAnythingIsSent) {
    QStringList calls;
    CloudTranscribeArgs args = transcribeArgs(calls, 10);
    // Only the path changes, so the failure comes from opening the file and is a file error, not a
    // network failure with status 0.
    args.audioPath = folder.file("missing.m4a");
    EXPECT_EQ(failureTypeOf(api->processZovTranscribe(std::move(args), token)), "SyncApiFileError");
    QTest::qWait(50);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(ZovRequestsTest, TheEstimateReadsMissingLinesAndFieldsAsZeros) {
    service.scriptNext(
        "GET", "/zov/estimate",
        ServiceAnswer::json(200, R"({"speed":{"interceptMs":1200,"slopePerByte":0.25},"prep":5})"));
    const ZovEstimate estimate = runTask(api->getZovEstimate(token));
    // The line lacks sampleCount, which reads as 0. Below, prep is a number instead of an object
    // and accuracy is absent, and both give a line of zeros.
    EXPECT_EQ(estimate.speed, (ZovEstimateLine{1200.0, 0.25, 0}));
    EXPECT_EQ(estimate.prep, ZovEstimateLine{});
    EXPECT_EQ(estimate.accuracy, ZovEstimateLine{});
    const RecordedRequest& received = service.requests().front();
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.header("authorization"), "Bearer " + token.toUtf8());

    service.scriptNext("GET", "/zov/estimate",
                       ServiceAnswer::json(
                           200, R"({"accuracy":{"interceptMs":10,"slopePerByte":null,"sampleCount":41.9}})"));
    // A null slope reads as 0, and the count 41.9 is cut to 41, not rounded to 42.
    EXPECT_EQ(runTask(api->getZovEstimate(token)).accuracy, (ZovEstimateLine{10.0, 0.0, 41}));

    // Leniency ends at a present field of the wrong type: the text "10" is not converted but
    // fails. An answer that is no object at all fails with the format error instead.
    service.scriptNext("GET", "/zov/estimate", ServiceAnswer::json(200, R"({"speed":{"interceptMs":"10"}})"));
    EXPECT_EQ(failureTypeOf(api->getZovEstimate(token)), "SyncApiTypeError");
    service.scriptNext("GET", "/zov/estimate", ServiceAnswer::json(200, R"([1,2])"));
    EXPECT_EQ(failureTypeOf(api->getZovEstimate(token)), "SyncApiFormatError");
}
