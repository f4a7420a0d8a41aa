/*
 * Tests the update check from the feed's JSON up to the announcement or the pip. The first tests
 * call the manifest and address functions directly; the others run a service and a controller
 * against a loopback host that serves the feed. A test serves a feed, launches, runs a check and
 * then compares the controller's state, the recorded announcements, the stored build and the log.
 * The launches of one test share one preferences store, so the build that one launch stores
 * decides what the next one shows.
 */
#include "../../../core/pipeline/fakes/LoopbackModelHost.h"
#include "PreferencesFileTest.h"
#include "TestSupport.h"
#include "doubles/FaultyPreferencesStore.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "features/shell/update/UpdateService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object, so a slip
// in a case here reads as a feed without fields.
QJsonObject feedOf(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

TEST(UpdateManifestTest, TheFeedsBuildDecidesAgainstTheLocalOne) {
    struct Case {
        const char* feed;
        UpdateResult expected;
    };
    const QString v = QStringLiteral("1.4");
    // The local build is 57. A fraction is cut off, not rounded: 58.9 counts as 58 and is offered,
    // while 57.9 counts as 57 and is not. A null field reads like a missing one, and without a
    // build there is nothing to offer.
    const std::vector<Case> cases = {
        {R"({"build": 58, "version": "1.4", "url": "u", "msixUrl": "m"})",
         {UpdateState::available, v, QStringLiteral("u"), QStringLiteral("m"), 58}},
        {R"({"build": 57, "version": "1.4", "url": "u"})", {UpdateState::upToDate, v}},
        {R"({"build": 58.9, "version": "1.4"})", {UpdateState::available, v, {}, {}, 58}},
        {R"({"build": 57.9, "version": "1.4"})", {UpdateState::upToDate, v}},
        {R"({"version": "1.4"})", {UpdateState::upToDate, v}},
        {R"({"build": null, "version": null, "url": null})", {UpdateState::upToDate}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(updateResultFromManifest(feedOf(c.feed), 57) == c.expected) << c.feed;
}

TEST(UpdateManifestTest, AFieldOfTheWrongTypeIsAFormatError) {
    // The two huge numbers are valid JSON but lie outside the signed 64-bit range, which ends near
    // 9.2e18, so they must be refused rather than converted.
    for (const char* feed :
         {R"({"build": "58"})", R"({"build": 58, "version": 14})", R"({"build": 58, "url": []})",
          R"({"build": 1e19})", R"({"build": -1e300})", R"({"build": true})"})
        EXPECT_THROW(updateResultFromManifest(feedOf(feed), 57), UpdateFeedFormatException) << feed;
}

TEST(UpdateManifestTest, TheFeedIsThisPlatformsOwn) {
    EXPECT_EQ(releaseFeedUrl(QUrl("https://models.example/")).toString(),
              "https://models.example/releases/linux/latest.json");
}

// Turns the event loop in slices of at most 5 ms and gives up after 5 s of real time, whatever the
// test's clock says. A failed assertion here returns from this helper only; the calling test goes
// on.
template <class Predicate>
void waitUntil(Predicate done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(done());
}

class UpdateCheckTest : public testing::PreferencesFileTest {
protected:
    static constexpr const char* feedPath = "releases/linux/latest.json";

    // Serving again replaces the earlier answer, which lets one test change the feed between two
    // checks. With holdAfter at 3 the reply stays incomplete, so the check is left waiting.
    void serveFeed(int status, QByteArray body, qsizetype holdAfter = -1) {
        host.serve(feedPath, {status, std::move(body), true, holdAfter});
    }
    std::shared_ptr<UpdateService> service() {
        return std::make_shared<UpdateService>(releaseFeedUrl(host.host().baseUrl()), 57, clock, log);
    }
    // One launch of the app: a fresh controller over the same preferences.
    std::shared_ptr<UpdateNudgeController> launch() {
        // The announcement callback only records the result, so a test can count announcements
        // without a window. It writes through the fixture, which therefore has to outlive the
        // controller's checks.
        return std::make_shared<UpdateNudgeController>(
            service(), preferences, UpdateNudgeSeams{websiteRerouteInstall, [this](const UpdateResult& r) {
                                                         announced.push_back(r);
                                                     }});
    }

    testing::LoopbackModelHost host;
    std::shared_ptr<FaultyPreferencesStore> preferences = std::make_shared<FaultyPreferencesStore>(file, log);
    std::vector<UpdateResult> announced;
};

TEST_F(UpdateCheckTest, ANewBuildIsAnnouncedOnceThenOnlyThePipShows) {
    serveFeed(200, R"({"build": 58, "version": "1.4", "url": "https://vellis.app/vellis"})");
    auto first = launch();
    testing::runTask(first->checkOnLaunch());
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].version, "1.4");
    EXPECT_FALSE(first->state().showHint);
    // This stored number is what keeps the second launch quiet: the feed still says 58, so the pip
    // is shown instead of another announcement.
    EXPECT_EQ(storedRaw("update_offered_build").toLongLong(), 58);

    auto second = launch();
    testing::runTask(second->checkOnLaunch());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_TRUE(second->state().showHint);
    // A recheck that still finds the build keeps the pip; one that finds none removes it.
    testing::runTask(second->recheck());
    EXPECT_TRUE(second->state().showHint);
    // Build 57 equals the local one, so the result turns to up to date and the pip has nothing
    // left to point at.
    serveFeed(200, R"({"build": 57})");
    testing::runTask(second->recheck());
    EXPECT_FALSE(second->state().showHint);
    EXPECT_EQ(second->state().result->state, UpdateState::upToDate);

    // A newer build is announced again.
    serveFeed(200, R"({"build": 59, "version": "1.5"})");
    auto third = launch();
    testing::runTask(third->checkOnLaunch());
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(storedRaw("update_offered_build").toLongLong(), 59);
}

// A preference that cannot be read counts as no build announced: the toast shows again.
TEST_F(UpdateCheckTest, AnUnreadableOfferedBuildAnnouncesAgain) {
    serveFeed(200, R"({"build": 58, "version": "1.4"})");
    // With 58 stored and readable, this launch would show the pip and announce nothing, so the
    // failing read alone accounts for the announcement.
    storeRaw("update_offered_build", 58);
    preferences->failReads = true;
    auto nudge = launch();
    testing::runTask(nudge->checkOnLaunch());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_FALSE(nudge->state().showHint);
}

TEST_F(UpdateCheckTest, ARecheckNeverTurnsThePipOnAndAnEqualBuildShowsNothing) {
    serveFeed(200, R"({"build": 58, "version": "1.4"})");
    // In this state a launch check would show the pip. The recheck finds the same build and
    // records it as available, yet leaves the pip off.
    storeRaw("update_offered_build", 58);
    auto nudge = launch();
    testing::runTask(nudge->recheck());
    EXPECT_FALSE(nudge->state().showHint);
    EXPECT_EQ(nudge->state().result->state, UpdateState::available);

    // The version text differs from the local one but the build is equal, and only the build
    // decides.
    serveFeed(200, R"({"build": 57, "version": "1.3"})");
    testing::runTask(nudge->checkOnLaunch());
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(nudge->state().showHint);
    EXPECT_EQ(nudge->state().result->state, UpdateState::upToDate);
}

TEST_F(UpdateCheckTest, ABadFeedFailsWithOneLogLineAndNoToast) {
    const std::vector<std::tuple<const char*, int, QByteArray, QString>> cases = {
        {"404", 404, "not found", "UpdateFeedStatusException"},
        {"an HTML page", 200, "<html><body>Hello</body></html>", "UpdateFeedFormatException"},
        {"an array", 200, "[58]", "UpdateFeedFormatException"},
        {"a wrong field", 200, R"({"build": "58"})", "UpdateFeedFormatException"},
    };
    // The cases share the fixture's log, so the count has to grow by exactly one per case: 1, 2,
    // 3, 4.
    int lines = 0;
    for (const auto& [name, status, body, type] : cases) {
        serveFeed(status, body);
        auto nudge = launch();
        testing::runTask(nudge->checkOnLaunch());
        EXPECT_EQ(nudge->state().result, UpdateResult::failed()) << name;
        const QStringList logged = this->logged("update.check-failed");
        ASSERT_EQ(logged.size(), ++lines) << name;
        EXPECT_TRUE(logged.last().endsWith(type)) << name << ": " << logged.last().toStdString();
    }
    EXPECT_TRUE(announced.empty());
    // A failed check must not store a build, or the later announcement of that build could be
    // lost.
    EXPECT_FALSE(storedRaw("update_offered_build").isValid());
}

TEST_F(UpdateCheckTest, AStalledServerFailsWhenTenSecondsHavePassed) {
    serveFeed(200, R"({"build": 58, "version": "1.4"})", 3);
    auto check = service();
    std::optional<UpdateResult> result;
    // Arguments, not captures: a coroutine lambda's captures die with the lambda at the end of
    // this statement, while the task runs on.
    auto running = [](std::shared_ptr<UpdateService> service,
                      std::optional<UpdateResult>* into) -> QCoro::Task<> {
        *into = co_await service->check();
    }(check, &result);
    // The request has to be out before the clock moves, so that the limit is measured on a check
    // that is really waiting.
    waitUntil([&] { return host.requests().size() == 1; });
    // At 9,999 ms the check must still be pending, and one more millisecond makes it fail. Events
    // are processed in between so that a failure arriving too early would be seen.
    clock.advance(9'999);
    testing::processEvents(10);
    EXPECT_FALSE(result.has_value());
    clock.advance(1);
    waitUntil([&] { return result.has_value(); });
    EXPECT_EQ(*result, UpdateResult::failed());
    EXPECT_EQ(logged("update.check-failed").size(), 1);
    host.releaseHeld();
}

// The app may close while the launch check waits for the host: the check then ends on its own
// without touching what was freed.
TEST_F(UpdateCheckTest, ACheckOutlivesTheControllerThatStartedIt) {
    serveFeed(200, R"({"build": 58, "version": "1.4"})", 3);
    auto nudge = launch();
    auto running = nudge->checkOnLaunch();
    waitUntil([&] { return host.requests().size() == 1; });
    // Drops the test's reference while the request is still held. The task must then reach its
    // time limit by itself, log one failure and announce nothing.
    nudge.reset();
    clock.advance(UpdateService::requestLimitMs);
    waitUntil([&] { return running.isReady(); });
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(logged("update.check-failed").size(), 1);
    host.releaseHeld();
}

}  // namespace
}  // namespace vellis
