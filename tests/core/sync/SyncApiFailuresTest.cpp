#include "SyncApiFixture.h"

#include <QUuid>

using namespace vellis;
using namespace vellis::testing;

namespace {

const QString token = QStringLiteral("access-token-1");

enum class Kind { json, upload, download };

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::json:
            return "JSON call";
        case Kind::upload:
            return "upload";
        case Kind::download:
            return "download";
    }
    return "";
}

}  // namespace

class SyncApiFailuresTest : public SyncApiTest {
protected:
    SyncApiFailuresTest() { writeFileBytes(audioPath, "sealed audio"); }

    // Scripts the answers of the endpoint that `kind` calls and runs that call.
    SyncApiException failureOf(Kind kind, ServiceAnswer answer) {
        // A GET whose connection drops is sent once more by Qt.
        const int times = answer.dropConnection && kind != Kind::upload ? 2 : 1;
        SyncApiException failure(-1, QString());
        switch (kind) {
            case Kind::json:
                service.scriptNext("GET", "/account", std::move(answer), times);
                failure = serviceFailureOf(api->getAccount(token));
                break;
            case Kind::upload:
                service.scriptNext("POST", "/audio/backup", std::move(answer), times);
                failure = serviceFailureOf(api->uploadAudioBackup(audioPath, "note-1", token));
                break;
            case Kind::download:
                service.scriptNext("GET", "/audio/backup/" + backupId.toLatin1(), std::move(answer), times);
                failure = serviceFailureOf(api->downloadAudioBackup(backupId, token));
                break;
        }
        service.clearScripts();
        return failure;
    }

    const QString audioPath = folder.file("backup.vab");
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// How each kind of call words a refusal: JSON calls take a text "error" or else the reason
// phrase; the upload and the download take a text "error", else the body, else "request failed".
TEST_F(SyncApiFailuresTest, RefusalsCarryTheStatusAndTheErrorOfTheirKindOfCall) {
    const struct {
        Kind kind;
        int status;
        QByteArray body;
        QByteArray reason;
        QString error;
    } cases[] = {
        {Kind::json, 400, R"({"error":"invalid_code"})", "", "invalid_code"},
        {Kind::json, 400, R"({"error":5})", "", "Bad Request"},
        {Kind::json, 400, R"({"error":"x"})", "Custom Phrase", "x"},
        {Kind::json, 409, "not json", "Taken", "Taken"},
        {Kind::json, 401, R"(["error"])", "", "Unauthorized"},
        {Kind::json, 500, "", "", "Internal Server Error"},
        {Kind::json, 302, R"({"error":"moved"})", "", "moved"},
        {Kind::upload, 429, R"({"error":"storage_full"})", "", "storage_full"},
        {Kind::upload, 400, R"({"error":5})", "", R"({"error":5})"},
        {Kind::upload, 413, "too large, sorry", "", "too large, sorry"},
        {Kind::upload, 500, "", "", "request failed"},
        {Kind::download, 404, R"({"error":"no_such_backup"})", "", "no_such_backup"},
        {Kind::download, 404, R"({"error":5})", "", R"({"error":5})"},
        {Kind::download, 503, "", "", "request failed"},
        {Kind::download, 302, "", "", "request failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " " + std::to_string(c.status) + " " +
                     c.body.toStdString());
        ServiceAnswer answer = ServiceAnswer::json(c.status, c.body);
        answer.reason = c.reason;
        const SyncApiException failure = failureOf(c.kind, answer);
        EXPECT_EQ(failure.statusCode(), c.status);
        EXPECT_EQ(failure.error(), c.error);
        EXPECT_EQ(QString::fromUtf8(failure.what()),
                  QStringLiteral("SyncApiException(%1): %2").arg(c.status).arg(c.error));
        EXPECT_STREQ(failure.typeName(), "SyncApiException");
    }
}

// Without a complete answer every kind of call fails with status 0 and the cause.
TEST_F(SyncApiFailuresTest, NoAnswerFailsWithStatusZero) {
    ServiceAnswer truncated = ServiceAnswer::json(200, R"({"email":"a@)");
    truncated.announcedLength = 400;
    for (const Kind kind : {Kind::json, Kind::upload, Kind::download}) {
        SCOPED_TRACE(kindName(kind));
        const SyncApiException dropped = failureOf(kind, ServiceAnswer::dropped());
        EXPECT_EQ(dropped.statusCode(), 0);
        EXPECT_TRUE(dropped.error().startsWith("network error: ")) << dropped.error();
    }
    // A JSON call reads its whole answer before it counts as answered.
    for (const Kind kind : {Kind::json, Kind::upload}) {
        SCOPED_TRACE(kindName(kind));
        EXPECT_EQ(failureOf(kind, truncated).statusCode(), 0);
    }

    service.stop();
    const SyncApiException refused = serviceFailureOf(api->getAccount(token));
    EXPECT_EQ(refused.statusCode(), 0);
    EXPECT_EQ(refused.error(), "network error: Connection refused");
}

// A redirect is an answer like any other: the bearer token never follows it elsewhere.
TEST_F(SyncApiFailuresTest, RedirectIsNotFollowed) {
    LoopbackAccountService elsewhere;
    ServiceAnswer redirect = ServiceAnswer::json(307, "");
    redirect.headers.append({"Location", elsewhere.baseAddress().toEncoded() + "/account"});
    service.scriptNext("GET", "/account", redirect);
    EXPECT_EQ(serviceFailureOf(api->getAccount(token)).statusCode(), 307);
    elsewhere.waitForRequests(1, 100);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// A 2xx answer the client cannot read is a format or type error, never a service failure.
TEST_F(SyncApiFailuresTest, UnreadableSuccessAnswersAreFormatOrTypeErrors) {
    const auto push = [this] { return api->push("c", "d", std::nullopt, token); };
    const auto pull = [this] { return api->pull(0, std::nullopt, token); };
    const auto login = [this] { return api->login("auth", "a@example.com"); };
    const struct {
        const char* name;
        QByteArray method;
        QByteArray endpoint;
        QByteArray body;
        std::function<QString()> run;
        QString type;
    } cases[] = {
        {"push without a cursor", "POST", "/sync/push", "", [&] { return failureTypeOf(push()); },
         "SyncApiTypeError"},
        {"push cursor as text", "POST", "/sync/push", R"({"cursor":"7"})",
         [&] { return failureTypeOf(push()); }, "SyncApiTypeError"},
        {"push cursor beyond 64 bits", "POST", "/sync/push", R"({"cursor":1e19})",
         [&] { return failureTypeOf(push()); }, "SyncApiTypeError"},
        {"push cursor unsigned beyond 63 bits", "POST", "/sync/push", R"({"cursor":18446744073709551615})",
         [&] { return failureTypeOf(push()); }, "SyncApiTypeError"},
        {"push answered an array", "POST", "/sync/push", R"([{"cursor":1}])",
         [&] { return failureTypeOf(push()); }, "SyncApiFormatError"},
        {"push answered a number", "POST", "/sync/push", "7", [&] { return failureTypeOf(push()); },
         "SyncApiFormatError"},
        {"login answered HTML", "POST", "/auth/login", "<html>hi</html>",
         [&] { return failureTypeOf(login()); }, "SyncApiFormatError"},
        {"login without protectedDek", "POST", "/auth/login",
         R"({"token":"t","kdfParamsJson":"{}","protectedDekRecovery":"r"})",
         [&] { return failureTypeOf(login()); }, "SyncApiTypeError"},
        {"login token null", "POST", "/auth/login",
         R"({"token":null,"kdfParamsJson":"{}","protectedDek":"d","protectedDekRecovery":"r"})",
         [&] { return failureTypeOf(login()); }, "SyncApiTypeError"},
        {"refresh token of the wrong type", "POST", "/auth/refresh", R"({"token":"t","refreshToken":5})",
         [&] { return failureTypeOf(api->refresh("r")); }, "SyncApiTypeError"},
        {"pull without items", "GET", "/sync/pull", "{}", [&] { return failureTypeOf(pull()); },
         "SyncApiTypeError"},
        {"pull items not a list", "GET", "/sync/pull", R"({"items":{}})",
         [&] { return failureTypeOf(pull()); }, "SyncApiTypeError"},
        {"pull item not an object", "GET", "/sync/pull", R"({"items":[1]})",
         [&] { return failureTypeOf(pull()); }, "SyncApiTypeError"},
        {"pull flag as text", "GET", "/sync/pull", R"({"items":[],"hasMore":"yes"})",
         [&] { return failureTypeOf(pull()); }, "SyncApiTypeError"},
        {"bootstrap cursor without ciphertext", "GET", "/sync/bootstrap", R"({"cursor":3})",
         [&] { return failureTypeOf(api->getBootstrap(std::nullopt, "d", token)); }, "SyncApiTypeError"},
        {"account e-mail as a number", "GET", "/account", R"({"email":5})",
         [&] { return failureTypeOf(api->getAccount(token)); }, "SyncApiTypeError"},
        {"settings as a number", "GET", "/account/settings", R"({"settings":5})",
         [&] { return failureTypeOf(api->getSettings(token)); }, "SyncApiTypeError"},
        {"backup list items as text", "GET", "/audio/backup", R"({"items":"none"})",
         [&] { return failureTypeOf(api->listAudioBackups(token)); }, "SyncApiTypeError"},
        {"upload without id", "POST", "/audio/backup", R"({"size":3})",
         [&] { return failureTypeOf(api->uploadAudioBackup(audioPath, "n", token)); }, "SyncApiTypeError"},
        {"upload answered text", "POST", "/audio/backup", "stored",
         [&] { return failureTypeOf(api->uploadAudioBackup(audioPath, "n", token)); }, "SyncApiFormatError"},
        {"ignored answer not JSON", "PUT", "/account/settings", "ok",
         [&] { return failureTypeOf(api->putSettings("s", token)); }, "SyncApiFormatError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.scriptNext(c.method, c.endpoint, ServiceAnswer::json(200, c.body));
        EXPECT_EQ(c.run(), c.type);
    }
}

// An answer longer than the client reads whole is refused without reading the rest.
TEST_F(SyncApiFailuresTest, OverlongAnswerIsAFormatError) {
    api = std::make_unique<SyncApi>(service.baseAddress(), SyncApiOptions{.maxAnswerBytes = 64 * 1024});
    const QByteArray huge = R"({"email":")" + QByteArray(200 * 1024, 'a') + R"("})";
    service.scriptNext("GET", "/account", ServiceAnswer::json(200, huge));
    EXPECT_EQ(failureTypeOf(api->getAccount(token)), "SyncApiFormatError");

    const QByteArray fits = R"({"email":")" + QByteArray(60 * 1024, 'a') + R"("})";
    service.scriptNext("GET", "/account", ServiceAnswer::json(200, fits));
    EXPECT_EQ(runTask(api->getAccount(token)).email.size(), 60 * 1024);
}

// After close every call fails with status 0 and nothing more is sent.
TEST_F(SyncApiFailuresTest, ClosedClientFailsEveryLaterCallWithStatusZero) {
    api->close();
    const SyncApiException json = serviceFailureOf(api->getAccount(token));
    const SyncApiException upload = serviceFailureOf(api->uploadAudioBackup(audioPath, "note-1", token));
    const SyncApiException download = serviceFailureOf(api->downloadAudioBackup(backupId, token));
    for (const SyncApiException& failure : {json, upload, download}) {
        EXPECT_EQ(failure.statusCode(), 0);
        EXPECT_TRUE(failure.error().startsWith("network error: ")) << failure.error();
    }
    service.waitForRequests(1, 100);
    EXPECT_TRUE(service.requests().isEmpty());
}

// Closing ends the calls still waiting for their answer.
TEST_F(SyncApiFailuresTest, CloseEndsRunningCallsWithStatusZero) {
    service.holdNext("GET", "/account");
    auto running = api->getAccount(token);
    ASSERT_TRUE(service.waitForRequests(1));
    api->close();
    const SyncApiException failure = serviceFailureOf(std::move(running));
    EXPECT_EQ(failure.statusCode(), 0);
    EXPECT_TRUE(failure.error().startsWith("network error: ")) << failure.error();
    service.releaseHeld();
}

// The instance may go while its call waits: the call ends with status 0 and nothing dangles.
TEST_F(SyncApiFailuresTest, DestroyingTheClientEndsItsRunningCalls) {
    service.holdNext("POST", "/audio/backup");
    auto running = api->uploadAudioBackup(audioPath, "note-1", token);
    ASSERT_TRUE(service.waitForRequests(1));
    api.reset();
    EXPECT_EQ(serviceFailureOf(std::move(running)).statusCode(), 0);
    service.releaseHeld();
    processEvents();
}

// A caller may bound its own calls; by default a slow answer is waited for.
TEST_F(SyncApiFailuresTest, TransferTimeoutIsTheCallersChoice) {
    service.holdNext("GET", "/account");
    auto waited = api->getAccount(token);
    ASSERT_TRUE(service.waitForRequests(1));
    runTask(suspendFor(300));
    EXPECT_EQ(service.heldCount(), 1);
    service.releaseHeld();
    EXPECT_EQ(serviceFailureOf(std::move(waited)).statusCode(), 401);

    SyncApi bounded(service.baseAddress(), SyncApiOptions{.transferTimeout = std::chrono::milliseconds(100)});
    service.holdNext("GET", "/account");
    const SyncApiException failure = serviceFailureOf(bounded.getAccount(token));
    EXPECT_EQ(failure.statusCode(), 0);
    EXPECT_TRUE(failure.error().startsWith("network error: ")) << failure.error();
    service.releaseHeld();
}
