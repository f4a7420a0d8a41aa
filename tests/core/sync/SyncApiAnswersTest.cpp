#include "SyncApiFixture.h"

#include <QUuid>

using namespace vellis;
using namespace vellis::testing;

namespace {

const QString token = QStringLiteral("access-token-1");

}  // namespace

// Calls whose answer is ignored accept an empty 2xx body or any object.
TEST_F(SyncApiTest, IgnoredAnswersMayBeEmptyOrAnyObject) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        QByteArray method;
        QByteArray endpoint;
        std::function<QCoro::Task<>()> call;
    } cases[] = {
        {"startEmailVerification", "POST", "/auth/verify/start",
         [&] { return api->startEmailVerification("a@b.c"); }},
        {"signOut", "POST", "/auth/signout", [&] { return api->signOut("r"); }},
        {"deleteAccount", "DELETE", "/account", [&] { return api->deleteAccount("h", token); }},
        {"putSettings", "PUT", "/account/settings", [&] { return api->putSettings("s", token); }},
        {"updateRecoveryKey", "POST", "/auth/recovery-key",
         [&] { return api->updateRecoveryKey("p", "h", token); }},
        {"deleteAudioBackup", "DELETE", "/audio/backup/" + id.toLatin1(),
         [&] { return api->deleteAudioBackup(id, token); }},
        {"submitFeedback", "POST", "/feedback", [&] { return api->submitFeedback({"c", "m"}, token); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& body : {QByteArray(), QByteArray(R"({"ok":true,"extra":[1,2]})")}) {
            service.scriptNext(c.method, c.endpoint, ServiceAnswer::json(200, body));
            EXPECT_NO_THROW(runTask(c.call()));
        }
        service.scriptNext(c.method, c.endpoint, ServiceAnswer::json(204, ""));
        EXPECT_NO_THROW(runTask(c.call()));
    }
}

// Optional answer fields take their defaults when absent or null; numbers are cut toward zero.
TEST_F(SyncApiTest, AnswersReadTheirFieldsWithTheirDefaults) {
    const auto answer = [this](const QByteArray& method, const QByteArray& endpoint, const QByteArray& body) {
        service.scriptNext(method, endpoint, ServiceAnswer::json(200, body));
    };

    answer("POST", "/auth/refresh", R"({"token":"t1","refreshToken":null})");
    EXPECT_EQ(runTask(api->refresh("r")), (SessionTokens{"t1", "", ""}));
    answer("POST", "/auth/password", R"({"token":"t2","refreshToken":"r2","syncEpoch":"e2"})");
    EXPECT_EQ(runTask(api->changePassword("h", "d", token)), (SessionTokens{"t2", "r2", "e2"}));
    answer(
        "POST", "/auth/login",
        R"({"token":"t","kdfParamsJson":"k","protectedDek":"d","protectedDekRecovery":"dr","syncEpoch":null})");
    EXPECT_EQ(runTask(api->login("h", "a@b.c")), (LoginResult{"t", "", "", "k", "d", "dr"}));
    answer("POST", "/auth/recover",
           R"({"token":"t","refreshToken":"r","kdfParamsJson":"k","protectedDekRecovery":"dr"})");
    EXPECT_EQ(runTask(api->recover("a@b.c", "h")), (RecoverResult{"t", "r", "", "k", "dr"}));
    answer("GET", "/account", R"({"email":"a@b.c"})");
    EXPECT_EQ(runTask(api->getAccount(token)), (AccountSummary{"a@b.c", ""}));

    answer("GET", "/account/settings", R"({"settings":null})");
    EXPECT_EQ(runTask(api->getSettings(token)), std::nullopt);
    answer("GET", "/account/settings", "");
    EXPECT_EQ(runTask(api->getSettings(token)), std::nullopt);
    answer("GET", "/account/settings", R"({"settings":"sealed"})");
    EXPECT_EQ(runTask(api->getSettings(token)), std::optional<QString>("sealed"));

    answer("POST", "/sync/push", R"({"cursor":12.9})");
    EXPECT_EQ(runTask(api->push("c", "d", std::nullopt, token)), 12);
    answer("POST", "/sync/push", R"({"cursor":9007199254740993})");
    EXPECT_EQ(runTask(api->push("c", "d", std::nullopt, token)), 9007199254740993LL);

    answer("GET", "/sync/pull", R"({"items":[]})");
    EXPECT_EQ(runTask(api->pull(0, std::nullopt, token)), SyncPullPage{});
    answer("GET", "/sync/pull",
           R"({"items":[{"cursor":5,"ciphertext":"b"},{"cursor":3,"ciphertext":"a"}],"hasMore":true,)"
           R"("snapshotDue":null,"bootstrapRequired":true})");
    EXPECT_EQ(runTask(api->pull(0, std::nullopt, token)),
              (SyncPullPage{{{5, "b"}, {3, "a"}}, true, false, true}));

    answer("GET", "/sync/bootstrap", R"({"cursor":null,"ciphertext":5})");
    EXPECT_EQ(runTask(api->getBootstrap(std::nullopt, "d", token)), std::nullopt);
    answer("GET", "/sync/bootstrap", "{}");
    EXPECT_EQ(runTask(api->getBootstrap(std::nullopt, "d", token)), std::nullopt);
    answer("GET", "/sync/bootstrap", R"({"cursor":-2.5,"ciphertext":"snap"})");
    EXPECT_EQ(runTask(api->getBootstrap(std::nullopt, "d", token)), (SyncLogItem{-2, "snap"}));

    answer("POST", "/sync/snapshot", "{}");
    EXPECT_FALSE(runTask(api->pushSnapshot("c", 1, "d", token)));
    answer("POST", "/sync/snapshot", R"({"accepted":true})");
    EXPECT_TRUE(runTask(api->pushSnapshot("c", 1, "d", token)));

    answer("GET", "/audio/backup", "");
    EXPECT_TRUE(runTask(api->listAudioBackups(token)).isEmpty());
    answer("GET", "/audio/backup",
           R"({"items":[{"id":"b1","noteId":"n1","size":null},{"id":"b2","noteId":"n2","size":7}]})");
    EXPECT_EQ(runTask(api->listAudioBackups(token)),
              (QList<AudioBackupItem>{{"b1", "n1", 0}, {"b2", "n2", 7}}));

    const QString path = folder.file("a.vab");
    writeFileBytes(path, "x");
    answer("POST", "/audio/backup", R"({"id":"b3"})");
    EXPECT_EQ(runTask(api->uploadAudioBackup(path, "n", token)), (AudioBackupUpload{"b3", 0}));
}

// The download hands its body over as a stream that a reader drains piece by piece, including
// pieces that arrive only after the stream was opened.
TEST_F(SyncApiTest, DownloadStreamsTheBodyAsItArrives) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray file = QByteArray(3 * 1024 * 1024, '\x17') + "end";
    service.scriptNext("GET", "/audio/backup/" + id.toLatin1(),
                       ServiceAnswer{200, file, "", "application/octet-stream"});
    service.holdNext("GET", "/audio/backup/" + id.toLatin1());

    auto opening = api->downloadAudioBackup(id, token);
    ASSERT_TRUE(service.waitForRequests(1));
    runTask(suspendFor(20));
    service.releaseHeld();
    const std::unique_ptr<ResponseBodyStream> stream = runTask(std::move(opening));
    EXPECT_EQ(stream->announcedLength(), file.size());
    QByteArray received;
    for (QByteArray piece = runTask(stream->read()); !piece.isEmpty(); piece = runTask(stream->read()))
        received += piece;
    EXPECT_EQ(received, file);
}

// A connection that breaks while the body streams fails the read, not silently ends it.
TEST_F(SyncApiTest, DownloadCutShortFailsTheRead) {
    const QString id = QStringLiteral("b-1");
    ServiceAnswer cut{200, QByteArray(1000, 'a'), "", "application/octet-stream"};
    cut.announcedLength = 5000;
    service.scriptNext("GET", "/audio/backup/b-1", cut);
    const std::unique_ptr<ResponseBodyStream> stream = runTask(api->downloadAudioBackup(id, token));
    const auto drain = [&]() -> QCoro::Task<> {
        while (!(co_await stream->read()).isEmpty()) {
        }
    };
    EXPECT_EQ(serviceFailureOf(drain()).statusCode(), 0);
}
