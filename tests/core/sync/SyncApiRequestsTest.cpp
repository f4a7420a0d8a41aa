/*
 * Pins down the exact bytes the sync client puts on the wire. Each test runs client calls against
 * the fixture's loopback service, lets the call finish whatever its outcome, and then compares the
 * recorded request with literal expectations. Because the service keeps recording across calls,
 * tests that make several calls clear the record before each one. The remaining tests cover
 * multipart uploads, the escaping of file names and backup ids, and input that must be refused
 * before anything is sent.
 */
#include "SyncApiFixture.h"

#include <QUuid>

using namespace vellis;
using namespace vellis::testing;

namespace {

using Call = std::function<QCoro::Task<>(SyncApi&)>;

// Runs one operation for what it sends; its answer does not matter here.
template <typename T>
QCoro::Task<> ignoringAnswer(QCoro::Task<T> task) {
    // A service error must not end the test, since the request has been recorded by then and is
    // what gets checked. The task is a by-value parameter, so the coroutine frame owns it and it
    // outlives the temporary the caller passed in.
    try {
        co_await std::move(task);
    } catch (const std::exception&) {
    }
}

// Not obtained through signUp: the tests compare only the bytes of the authorization header, so
// the call need not succeed.
const QString token = QStringLiteral("access-token-1");

// The values are chosen to exercise encoding: the email holds a non-ASCII letter, and the KDF
// parameters are themselves JSON, so their quotes must be escaped when they are nested in the
// body.
AccountRegistration registration() {
    return {QStringLiteral("zoë@example.com"), QStringLiteral("auth"),
            QStringLiteral(R"({"m":65536})"),  QStringLiteral("dek"),
            QStringLiteral("dek-rec"),         QStringLiteral("rec-auth"),
            QStringLiteral("314159")};
}

const QByteArray registrationBody =
    R"({"email":"zoë@example.com","authHash":"auth","kdfParamsJson":"{\"m\":65536}",)"
    R"("protectedDek":"dek","protectedDekRecovery":"dek-rec","recoveryAuthHash":"rec-auth",)"
    R"("code":"314159"})";

// One call together with the complete request it should produce.
struct Row {
    const char* name;
    // Stored as a function so that building the table sends nothing; the request starts only when
    // the loop reaches the row.
    Call call;
    QByteArray method;
    QByteArray endpoint;
    QByteArray query;
    // False is a check too: the authorization header must then be absent altogether.
    bool bearer;
    QByteArray contentType;  // empty: no Content-Type header at all
    QByteArray body;
};

// Expected on requests without a body, apart from the audio download, which sends no Content-Type
// at all.
const QByteArray json = "application/json";
const QByteArray jsonWithCharset = "application/json; charset=utf-8";

}  // namespace

// Adds a known client build to the fixture, so that the x-vellis-client header has a predictable
// value in each test.
class SyncApiRequestsTest : public SyncApiTest {
protected:
    SyncApiRequestsTest() {
        // The build is loaded through a static function, not through the api object, and has to be
        // in place before a test sends its first request. The leading zeros are deliberate: "0057"
        // must reach the service as "57".
        runTask(SyncApi::loadClientBuild([] { return QStringLiteral("0057"); }));
    }
};

// Every operation as the service receives it: method, path, query, the bearer token only where the
// operation is authorised, the build number always, a charset only with a body, the exact body.
TEST_F(SyncApiRequestsTest, EveryOperationSendsItsMethodPathHeadersAndExactBody) {
    // Captured by value in the backup rows, so the id in the call and the one in the expected
    // endpoint are the same random UUID.
    const QString backupId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Optional arguments get a row with and a row without them: a missing device name leaves its
    // key out of the body instead of sending null, and a missing cursor leaves out "before". In
    // the pull row the device id "dev&x=1" must arrive as dev%26x%3D1; unescaped, it would end the
    // parameter early and add a second one named x.
    const Row rows[] = {
        {"startEmailVerification",
         [](SyncApi& a) { return ignoringAnswer(a.startEmailVerification("zoë@example.com")); }, "POST",
         "/auth/verify/start", "", false, jsonWithCharset, R"({"email":"zoë@example.com"})"},
        {"register", [](SyncApi& a) { return ignoringAnswer(a.registerAccount(registration())); }, "POST",
         "/auth/register", "", false, jsonWithCharset, registrationBody},
        {"resetAccount", [](SyncApi& a) { return ignoringAnswer(a.resetAccount(registration())); }, "POST",
         "/auth/reset", "", false, jsonWithCharset, registrationBody},
        {"login", [](SyncApi& a) { return ignoringAnswer(a.login("auth", "a@example.com")); }, "POST",
         "/auth/login", "", false, jsonWithCharset, R"({"email":"a@example.com","authHash":"auth"})"},
        {"refresh", [](SyncApi& a) { return ignoringAnswer(a.refresh("refresh-1")); }, "POST",
         "/auth/refresh", "", false, jsonWithCharset, R"({"refreshToken":"refresh-1"})"},
        {"signOut", [](SyncApi& a) { return ignoringAnswer(a.signOut("refresh-1")); }, "POST",
         "/auth/signout", "", false, jsonWithCharset, R"({"refreshToken":"refresh-1"})"},
        {"changePassword",
         [](SyncApi& a) { return ignoringAnswer(a.changePassword("new-auth", "new-dek", token)); }, "POST",
         "/auth/password", "", true, jsonWithCharset,
         R"({"newAuthHash":"new-auth","newProtectedDek":"new-dek"})"},
        {"recover", [](SyncApi& a) { return ignoringAnswer(a.recover("a@example.com", "rec-auth")); }, "POST",
         "/auth/recover", "", false, jsonWithCharset,
         R"({"email":"a@example.com","recoveryAuthHash":"rec-auth"})"},
        {"updateRecoveryKey",
         [](SyncApi& a) { return ignoringAnswer(a.updateRecoveryKey("dek-rec", "rec-auth", token)); }, "POST",
         "/auth/recovery-key", "", true, jsonWithCharset,
         R"({"recoveryAuthHash":"rec-auth","protectedDekRecovery":"dek-rec"})"},
        {"getAccount", [](SyncApi& a) { return ignoringAnswer(a.getAccount(token)); }, "GET", "/account", "",
         true, json, ""},
        {"deleteAccount", [](SyncApi& a) { return ignoringAnswer(a.deleteAccount("auth", token)); }, "DELETE",
         "/account", "", true, jsonWithCharset, R"({"authHash":"auth"})"},
        {"getSettings", [](SyncApi& a) { return ignoringAnswer(a.getSettings(token)); }, "GET",
         "/account/settings", "", true, json, ""},
        {"putSettings", [](SyncApi& a) { return ignoringAnswer(a.putSettings("sealed", token)); }, "PUT",
         "/account/settings", "", true, jsonWithCharset, R"({"settings":"sealed"})"},
        {"push", [](SyncApi& a) { return ignoringAnswer(a.push("cipher", "device-1", std::nullopt, token)); },
         "POST", "/sync/push", "", true, jsonWithCharset, R"({"deviceId":"device-1","ciphertext":"cipher"})"},
        {"push with a device name",
         [](SyncApi& a) { return ignoringAnswer(a.push("cipher", "device-1", "Desk", token)); }, "POST",
         "/sync/push", "", true, jsonWithCharset,
         R"({"deviceId":"device-1","ciphertext":"cipher","deviceName":"Desk"})"},
        {"pull", [](SyncApi& a) { return ignoringAnswer(a.pull(0, std::nullopt, token)); }, "GET",
         "/sync/pull", "after=0", true, json, ""},
        {"pull excluding a device", [](SyncApi& a) { return ignoringAnswer(a.pull(41, "dev&x=1", token)); },
         "GET", "/sync/pull", "after=41&excludeDevice=dev%26x%3D1", true, json, ""},
        {"getBootstrap",
         [](SyncApi& a) { return ignoringAnswer(a.getBootstrap(std::nullopt, "device-1", token)); }, "GET",
         "/sync/bootstrap", "device=device-1", true, json, ""},
        {"getBootstrap before",
         [](SyncApi& a) { return ignoringAnswer(a.getBootstrap(9, "device-1", token)); }, "GET",
         "/sync/bootstrap", "device=device-1&before=9", true, json, ""},
        {"pushSnapshot",
         [](SyncApi& a) { return ignoringAnswer(a.pushSnapshot("cipher", 42, "device-1", token)); }, "POST",
         "/sync/snapshot", "", true, jsonWithCharset,
         R"({"deviceId":"device-1","coveringCursor":42,"ciphertext":"cipher"})"},
        {"listAudioBackups", [](SyncApi& a) { return ignoringAnswer(a.listAudioBackups(token)); }, "GET",
         "/audio/backup", "", true, json, ""},
        {"downloadAudioBackup",
         [=](SyncApi& a) { return ignoringAnswer(a.downloadAudioBackup(backupId, token)); }, "GET",
         "/audio/backup/" + backupId.toLatin1(), "", true, "", ""},
        {"deleteAudioBackup",
         [=](SyncApi& a) { return ignoringAnswer(a.deleteAudioBackup(backupId, token)); }, "DELETE",
         "/audio/backup/" + backupId.toLatin1(), "", true, json, ""},
        {"submitFeedback",
         [](SyncApi& a) { return ignoringAnswer(a.submitFeedback({"bug", "It broke"}, token)); }, "POST",
         "/feedback", "", true, jsonWithCharset, R"({"category":"bug","message":"It broke"})"},
        {"submitFeedback with everything",
         [](SyncApi& a) {
             // The log holds a real line feed, while the expected body is a raw literal holding a
             // backslash and an n, which is its JSON escape.
             return ignoringAnswer(
                 a.submitFeedback({"bug", "It broke", "1.0+57", "linux 6", "log\nlines"}, token));
         },
         "POST", "/feedback", "", true, jsonWithCharset,
         R"({"category":"bug","message":"It broke","appVersion":"1.0+57","platform":"linux 6","diagnosticLog":"log\nlines"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, the count below would include the requests of earlier rows.
        service.clearRequests();
        runTask(row.call(*api));
        // Exactly one request also rules out a silent retry or an extra call. It has to be an
        // ASSERT because front() on an empty list is invalid; a failure here ends the test, so
        // later rows do not run.
        ASSERT_EQ(service.requests().size(), 1);
        const RecordedRequest& received = service.requests().front();
        EXPECT_EQ(received.method, row.method);
        EXPECT_EQ(received.endpoint(), row.endpoint);
        EXPECT_EQ(received.query, row.query);
        EXPECT_EQ(received.header("x-vellis-client"), "57");
        if (row.bearer) {
            EXPECT_EQ(received.header("authorization"), "Bearer " + token.toUtf8());
        } else {
            EXPECT_FALSE(received.hasHeader("authorization"));
        }
        // Presence is checked apart from the value, because comparing the value with an empty
        // string would not by itself tell a missing header from an empty one.
        EXPECT_EQ(received.hasHeader("content-type"), !row.contentType.isEmpty());
        EXPECT_EQ(received.header("content-type"), row.contentType);
        EXPECT_EQ(received.body, row.body);
    }
}

// The upload is multipart with the build number and bearer token but no JSON content type: the
// note id as a text field, then the file streamed as-is under "audio".
TEST_F(SyncApiRequestsTest, UploadSendsTheNoteIdAndTheFileAsFormParts) {
    const QString path = folder.file("note-7.vab");
    // The tail looks like the start of a multipart delimiter, a line break followed by two dashes,
    // and must still arrive as file content. Its length of 9 is given explicitly because the
    // leading NUL would otherwise end the literal at zero bytes. In total 300,009 bytes are sent.
    const QByteArray audio = QByteArray(300'000, '\x5a') + QByteArray("\0\r\n--tail", 9);
    writeFileBytes(path, audio);
    runTask(ignoringAnswer(api->uploadAudioBackup(path, "note-7", token)));

    ASSERT_EQ(service.requests().size(), 1);
    const RecordedRequest& received = service.requests().front();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.endpoint(), "/audio/backup");
    EXPECT_EQ(received.header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(received.header("x-vellis-client"), "57");
    // Only the prefix is compared, as the test does not fix the boundary; formParts splits the
    // body for the checks below.
    EXPECT_TRUE(received.header("content-type").startsWith("multipart/form-data; boundary="));

    const QList<FormPart> parts = formParts(received);
    // The order matters as well as the count: the checks below index the note id as part 0 and the
    // file as part 1.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].header("content-disposition"), R"(form-data; name="noteId")");
    EXPECT_EQ(parts[0].data, "note-7");
    EXPECT_EQ(parts[1].header("content-disposition"), R"(form-data; name="audio"; filename="note-7.vab")");
    EXPECT_EQ(parts[1].header("content-type"), "application/octet-stream");
    EXPECT_EQ(parts[1].data, audio);
}

// A file name cannot break out of its header parameter or add a header line of its own.
TEST_F(SyncApiRequestsTest, UploadFileNameEscapesQuotesAndLineBreaks) {
    // Covers a quote, a CR LF pair followed by something shaped like a header, and a lone CR and a
    // lone LF, since a parser may accept either one as a line end.
    const QString name = QStringLiteral("a\"b\r\nX-Injected: yes\rc\nd.vab");
    const QString path = folder.file(name);
    // The file is created under this very name, so the file system must allow quotes and line
    // breaks in names.
    writeFileBytes(path, "audio");
    runTask(ignoringAnswer(api->uploadAudioBackup(path, "note-1", token)));

    ASSERT_EQ(service.requests().size(), 1);
    const QList<FormPart> parts = formParts(service.requests().front());
    ASSERT_EQ(parts.size(), 2);
    // Two headers are expected, the disposition and the content type. A line break that got
    // through would show up as a third.
    ASSERT_EQ(parts[1].headers.size(), 2);
    // Only the quote and the line breaks are encoded: " becomes %22, CR %0D and LF %0A. The colon
    // and the space stay as they are, harmless once the text can no longer leave the quoted value.
    EXPECT_EQ(parts[1].header("content-disposition"),
              R"(form-data; name="audio"; filename="a%22b%0D%0AX-Injected: yes%0Dc%0Ad.vab")");
    EXPECT_EQ(parts[1].data, "audio");
}

// A backup id from the service or a synced row stays one path segment of the backup endpoint: it
// cannot climb to another endpoint, add a segment or start a query. A UUID is sent unchanged.
TEST_F(SyncApiRequestsTest, BackupIdStaysOnePathSegment) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Each id is paired with its encoded segment. In "%2E%2E" the percent sign itself is encoded,
    // giving %252E%252E, so decoding once returns the original id and not "..". Dots next to other
    // characters stay, as in "a..", and "ü" becomes its two UTF-8 bytes, %C3%BC.
    const struct {
        QString id;
        QByteArray segment;
    } cases[] = {
        {uuid, uuid.toLatin1()},
        {"../../account", "..%2F..%2Faccount"},
        {"a?x=1&y=2", "a%3Fx%3D1%26y%3D2"},
        {"a#fragment", "a%23fragment"},
        {"x y/z", "x%20y%2Fz"},
        {"%2E%2E", "%252E%252E"},
        {"a..", "a.."},
        {"ü", "%C3%BC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Download and delete both place the id in the path, so each id goes through both.
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("DELETE")}) {
            service.clearRequests();
            if (method == "GET") {
                runTask(ignoringAnswer(api->downloadAudioBackup(c.id, token)));
            } else {
                runTask(ignoringAnswer(api->deleteAudioBackup(c.id, token)));
            }
            ASSERT_EQ(service.requests().size(), 1);
            EXPECT_EQ(service.requests().front().method, method);
            // Compares the raw path, including the service's /vellis prefix, so an encoded slash
            // stays distinguishable from a real separator.
            EXPECT_EQ(service.requests().front().path, "/vellis/audio/backup/" + c.segment);
            // An unescaped "?" in the id would have moved the rest of it into the query.
            EXPECT_EQ(service.requests().front().query, "");
        }
    }
}

// Ids that no encoding keeps a segment of their own never leave the client.
TEST_F(SyncApiRequestsTest, BackupIdsThatNameNoSegmentAreRefusedBeforeSending) {
    // An empty id would leave just the backup collection's path, and dot segments are resolved
    // away by URL normalisation even when written as %2E, so escaping cannot help here.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        // failureTypeOf gives an empty string when the call succeeds, so a call that went through
        // fails this comparison too.
        EXPECT_EQ(failureTypeOf(api->downloadAudioBackup(id, token)), "SyncApiArgumentError");
        EXPECT_EQ(failureTypeOf(api->deleteAudioBackup(id, token)), "SyncApiArgumentError");
    }
    EXPECT_TRUE(service.requests().isEmpty());
}

// An upload whose file cannot be read fails with the file system's error and sends nothing.
TEST_F(SyncApiRequestsTest, UploadOfAnUnreadableFileSendsNothing) {
    EXPECT_EQ(failureTypeOf(api->uploadAudioBackup(folder.file("missing.vab"), "note-1", token)),
              "SyncApiFileError");
    // Gives a request that was sent after all the chance to arrive; checking the list at once
    // could miss it.
    service.waitForRequests(1, 100);
    EXPECT_TRUE(service.requests().isEmpty());
}
