// The account's cloud operations: a fresh token first, then the call; capture reaches them
// through its entry.
#include "features/account/AccountDevices.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/providers/CloudProcessingProvider.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::AccountControllerTest;
using testing::runTask;

TEST_F(AccountControllerTest, CloudCallsRefreshAnExpiringTokenFirstAndSendTheNewOne) {
    service.accounts().setAccessTokenLifetime(60);
    AccountController& controller = a.start();
    runTask(controller.startEmailVerification("ann@example.com"));
    runTask(controller.signUp("ann@example.com", "pw", testing::AccountBook::emailCode));
    service.clearRequests();
    service.scriptStream(
        "POST", "/zov/structure",
        testing::ScriptedEventStream::inPieces(
            {"event: token\ndata: {\"text\":\"# Title\"}\n\n", "event: done\ndata: {\"summary\":\"s\"}\n\n"},
            10));
    QStringList calls;
    CloudStructureArgs args;
    args.cancelToken = std::make_shared<ZovCancelToken>();
    args.onToken = [&](const QString& piece) { calls << piece; };
    args.onDone = [&](const CloudProcessingResult& result) { calls << "done " + result.summary; };
    args.style = "outline";
    args.text = "words";
    runTask(controller.processCloudStructure(std::move(args)));

    EXPECT_EQ(calls, (QStringList{"# Title", "done s"}));
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[0].endpoint(), "/auth/refresh");
    EXPECT_EQ(service.requests()[1].header("authorization"), "Bearer " + controller.token()->toUtf8());
}

TEST_F(AccountControllerTest, CloudCallsWithoutASessionFailBeforeAnyRequest) {
    AccountController& controller = a.start();
    service.clearRequests();
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.zovEstimate()); }), "not signed in");
    CloudTranscribeArgs args;
    args.audioPath = a.folder.file("missing.m4a");
    args.cancelToken = std::make_shared<ZovCancelToken>();
    EXPECT_EQ(stateErrorOf([&] { runTask(controller.processCloudTranscribe(std::move(args))); }),
              "not signed in");
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST(CloudProcessingEntry, IsTheAccountController) {
    ProviderContainer container;
    auto account = std::make_shared<AccountController>(AccountController::Services{});
    container.overrideWith(accountControllerProvider, account);
    EXPECT_EQ(container.read(cloudProcessingProvider).get(), static_cast<CloudProcessing*>(account.get()));
    container.close();
}

}  // namespace
}  // namespace vellis
