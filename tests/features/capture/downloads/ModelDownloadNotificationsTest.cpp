#include "ModelDownloadFixture.h"
#include "PrivateSessionBus.h"
#include "core/pipeline/models/ModelIntegrityException.h"
#include "doubles/LoopbackNotificationServer.h"
#include "features/capture/downloads/ModelDownloadNotifications.h"
#include "features/settings/SettingsScreens.h"
#include "platform/notifications/FreedesktopNotificationSink.h"
#include "router/AppRouterProvider.h"

namespace vellis {
namespace {

using Status = ModelDownloadStatus;
using testing::LoopbackNotificationServer;
using testing::waitUntil;

const QStringList opensAiPage = {"default", "AI & models"};

// The real download controller and the desktop notification sink, talking over a bus of the
// test's own to a notification server that answers a little later, as one does.
class ModelDownloadNotificationsTest : public testing::ModelDownloadFixture {
protected:
    void SetUp() override {
        if (bus.address().isEmpty()) GTEST_SKIP() << "no private session bus on this machine";
        sink = std::make_shared<FreedesktopNotificationSink>(bus.connect());
        container.overrideWith(notificationSinkProvider, std::static_pointer_cast<NotificationSink>(sink));
    }
    void TearDown() override {
        // Every download ends, and every notification is answered, while the bus still runs.
        fetcher->holdFetches = false;
        releaseFetch();
        waitUntil([this] { return allDone(); }, "every download to end");
        server.releaseAnswers();
        testing::runTask(testing::suspendFor(3 * server.answerDelayMs));
    }
    void serve() { ASSERT_TRUE(server.serveOn(bus.connect())); }
    std::shared_ptr<ModelDownloadNotifications> follow() {
        return std::make_shared<ModelDownloadNotifications>(controller, sink, nullptr, log);
    }
    // The one notification shown says this.
    void waitForShown(const QString& title, const QString& body, const char* what) {
        waitUntil(
            [&] {
                return server.visible.size() == 1 && server.visible[0].title == title &&
                       server.visible[0].body == body;
            },
            what);
    }
    QStringList titlesSent() const {
        QStringList titles;
        for (const auto& shown : server.notified) titles << shown.title;
        return titles;
    }

    testing::PrivateSessionBus bus;
    LoopbackNotificationServer server;
    std::shared_ptr<FreedesktopNotificationSink> sink;
};

TEST_F(ModelDownloadNotificationsTest, AFullDownloadIsShownFromItsStartToModelsReadyInOneNotification) {
    serve();
    const auto notifications = follow();
    start(controller->download());
    waitForHeldFetch("the speech model's fetch");
    waitForShown("Downloading AI models", "AI models  ·  0%", "the start");
    EXPECT_EQ(server.visible[0].app, "Vellis");
    EXPECT_EQ(server.visible[0].actions, opensAiPage);
    EXPECT_EQ(server.visible[0].hints.value("value"), QVariant(0));

    releaseFetch();
    waitForHeldFetch("the language model's fetch");
    waitForShown("Downloading AI models", "Transcription model  ·  100%", "the speech model's progress");
    EXPECT_EQ(server.visible[0].hints.value("value"), QVariant(100));

    releaseFetch();
    waitUntil([&] { return tasks.back().isReady(); }, "the download's end");
    waitForShown("Models ready", "Vellis can now transcribe on-device.", "the end");
    EXPECT_EQ(server.visible[0].actions, opensAiPage);
    EXPECT_FALSE(server.visible[0].hints.contains("value"));
    // Replaced in place every time, never a second notification.
    for (const auto& shown : server.notified) EXPECT_EQ(shown.id, server.visible[0].id);
}

TEST_F(ModelDownloadNotificationsTest, HowADownloadEndsDecidesWhatTheNotificationSays) {
    struct Case {
        const char* name;
        std::function<void(ModelDownloadNotificationsTest&)> end;
        Status status;
        std::optional<QString> title;  // nothing: the notification is taken away
        QString body;
    };
    const std::vector<Case> cases = {
        {"failed",
         [](auto& t) {
             t.fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
             t.releaseFetch();
         },
         Status::error, "Download interrupted", "Reopen Vellis to resume."},
        {"cancelled",
         [](auto& t) {
             t.controller->cancelLanguageDownload();
             t.releaseFetch();
         },
         Status::canceled, std::nullopt, QString()},
        // Last: once the model is in place, it is not fetched again.
        {"finished", [](auto& t) { t.releaseFetch(); }, Status::idle, "Models ready",
         "Vellis can now transcribe on-device."},
    };
    serve();
    const auto notifications = follow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(controller->downloadLanguageModel());
        waitForHeldFetch("the language model's fetch");
        waitForShown("Downloading AI models", "Language model  ·  0%", "the start");
        const uint running = server.visible[0].id;
        c.end(*this);
        waitForStatus(c.status, "the end");
        if (c.title) {
            waitForShown(*c.title, c.body, "the outcome");
            EXPECT_EQ(server.visible[0].id, running);
            EXPECT_EQ(server.visible[0].actions, opensAiPage);
        } else {
            waitUntil([&] { return server.visible.isEmpty(); }, "the notification to go");
            EXPECT_EQ(server.closed.last(), running);
        }
        fetcher->failure = nullptr;
        clock.advance(ModelDownloadController::canceledShownMs);
    }
}

// "Models ready" only when nothing waits: the queued job starts at once and goes on in the same
// notification.
TEST_F(ModelDownloadNotificationsTest, AQueuedJobCarriesOnInTheNotificationBeforeModelsReady) {
    serve();
    const auto notifications = follow();
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the speech model's fetch");
    start(controller->downloadLanguageModel());
    releaseFetch();
    waitForHeldFetch("the queued language model's fetch");
    releaseFetch();
    waitUntil([&] { return allDone(); }, "both jobs");
    waitForShown("Models ready", "Vellis can now transcribe on-device.", "the end");
    EXPECT_EQ(titlesSent().count("Models ready"), 1);
    EXPECT_EQ(titlesSent().last(), "Models ready");
    EXPECT_TRUE(titlesSent().contains("Downloading AI models"));
}

// The notifications only follow the downloads: a service that does not answer holds nothing up.
TEST_F(ModelDownloadNotificationsTest, ADownloadNeverWaitsForTheNotificationService) {
    server.holdAnswers = true;
    serve();
    const auto notifications = follow();
    fetcher->holdFetches = false;
    start(controller->downloadTranscriptModels());
    waitUntil([&] { return allDone(); }, "the download while the service answers nothing");
    EXPECT_EQ(controller->state().status, Status::idle);
    // The notifications were asked for, and none was answered.
    waitUntil([&] { return server.heldAnswers() > 0; }, "the service to be asked");
    EXPECT_TRUE(server.notified.isEmpty());

    server.releaseAnswers();
    waitForShown("Models ready", "Vellis can now transcribe on-device.", "the notification to catch up");
}

TEST_F(ModelDownloadNotificationsTest, WithoutAServiceDownloadsGoOnAndTheNextDownloadLooksForItAgain) {
    const auto notifications = follow();
    fetcher->failure = std::make_exception_ptr(ModelIntegrityException("digest mismatch"));
    start(controller->downloadTranscriptModels());
    waitForHeldFetch("the first download");
    releaseFetch();
    waitForStatus(Status::error, "the failure");
    fetcher->failure = nullptr;
    start(controller->retry());
    waitForHeldFetch("the retry");
    releaseFetch();
    waitUntil([&] { return allDone(); }, "the retry's end");
    EXPECT_EQ(controller->state().status, Status::idle);
    EXPECT_EQ(logged("notification.unavailable").size(), 1);

    serve();
    start(controller->downloadLanguageModel());
    waitForHeldFetch("the download after the service came");
    waitForShown("Downloading AI models", "Language model  ·  0%", "the start");
    EXPECT_EQ(logged("notification.unavailable").size(), 1);
}

TEST_F(ModelDownloadNotificationsTest, ClickingTheNotificationOpensTheAiPageOnce) {
    serve();
    const auto notifications = container.read(modelDownloadNotificationsProvider);
    const auto router = container.read(appRouterProvider);
    const Destination aiPage(SettingsPageScreenArgs{SettingsPane::ai});
    const auto clickAndWaitForIt = [&](uint id) {
        server.invokeAction(id, "default");
        testing::runTask(sink->initialise());  // a round trip: the click has arrived
        testing::processEvents();
    };

    start(controller->downloadLanguageModel());
    waitForHeldFetch("the download");
    waitForShown("Downloading AI models", "Language model  ·  0%", "the download's notification");
    const uint downloadId = server.visible[0].id;
    // Another notification through the same service is not the download's to open.
    testing::runTask(container.read(captureNotificationsProvider)->showReady("Groceries"));
    ASSERT_EQ(server.visible.size(), 2);
    clickAndWaitForIt(server.visible[1].id);
    EXPECT_TRUE(router->rootNavigator().pages().empty());

    clickAndWaitForIt(downloadId);
    EXPECT_EQ(router->destination(), aiPage);
    ASSERT_EQ(router->rootNavigator().pages().size(), 1u);
    clickAndWaitForIt(downloadId);
    EXPECT_EQ(router->rootNavigator().pages().size(), 1u);
}

}  // namespace
}  // namespace vellis
