#include "features/settings/SettingsAboutScreen.h"

#include "../../core/pipeline/fakes/LoopbackModelHost.h"
#include "SettingsFixture.h"
#include "base/framework/PlatformName.h"
#include "features/settings/AboutServices.h"
#include "features/settings/SettingsScreen.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/kit/SettingsRows.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "features/shell/update/UpdateService.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::suspendFor;

// Records the addresses it is asked to open; answers as told.
class RecordingLinks : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return accepts;
    }
    QList<QUrl> opened;
    bool accepts = true;
};

// The About page over the real update check and nudge, asking a release feed on this machine,
// with the bundle and the install source answered a moment later as the system answers them.
class SettingsAboutTest : public testing::SettingsFixture {
protected:
    static constexpr const char* feedPath = "releases/linux/latest.json";

    SettingsAboutTest() {
        bundleGate.setSingleShot(true);
        bundleGate.setInterval(20);
        auto services = std::make_shared<AboutServices>();
        services->readBundle = [this]() -> QCoro::Task<BundleInfo> {
            const BundleInfo bundle = this->bundle;
            const bool fails = bundleFails;
            bundleGate.start();
            co_await bundleGate;
            if (fails) throw VellisError("no bundle");
            co_return bundle;
        };
        services->websiteReroute = [this]() -> QCoro::Task<bool> {
            const bool website = websiteInstall;
            co_await suspendFor(10);
            ++installSourceAnswers;
            co_return website;
        };
        services->links = links;
        container.overrideWith(aboutServicesProvider, services);
        container.overrideWith(updateServiceProvider, service);
        container.overrideWith(updateNudgeControllerProvider, nudge);
    }

    void serveFeed(int status, QByteArray body, qsizetype holdAfter = -1) {
        feed.serve(feedPath, {status, std::move(body), true, holdAfter});
    }
    // The launch check, as the root view runs it after the first frame.
    void launchCheck() { testing::runTask(nudge->checkOnLaunch()); }

    SettingsAboutScreen* open() {
        const int answered = installSourceAnswers;
        page = build<SettingsAboutScreen>(SettingsPageScreenArgs{SettingsPane::about, false});
        waitUntil([&] { return page->versionRow()->value() != "…" && installSourceAnswers > answered; });
        QTest::qWait(5);
        return page;
    }
    int feedRequests() { return int(feed.requests().count(feedPath)); }
    QString updateText() { return page->updateRow()->title() + " | " + page->updateRow()->subtitle(); }

    testing::LoopbackModelHost feed;
    std::shared_ptr<UpdateService> service =
        std::make_shared<UpdateService>(releaseFeedUrl(feed.host().baseUrl()), 57);
    std::shared_ptr<UpdateNudgeController> nudge =
        std::make_shared<UpdateNudgeController>(service, preferences,
                                                UpdateNudgeSeams{[]() -> QCoro::Task<bool> {
                                                                     co_await suspendFor(5);
                                                                     co_return true;
                                                                 },
                                                                 [](const UpdateResult&) {}});
    std::shared_ptr<RecordingLinks> links = std::make_shared<RecordingLinks>();
    // The bundle answers when this timer fires.
    QTimer bundleGate;
    BundleInfo bundle{"1.4.0", "57"};
    bool bundleFails = false;
    bool websiteInstall = true;
    int installSourceAnswers = 0;
    SettingsAboutScreen* page = nullptr;
};

TEST_F(SettingsAboutTest, VersionReadsEllipsisUntilTheBundleAnswers) {
    struct Case {
        const char* name;
        BundleInfo bundle;
        bool fails;
        QString shown;
    };
    const Case cases[] = {
        {"read", {"1.4.0", "57"}, false, "1.4.0 (57)"},
        {"a build that is no whole number", {"1.4.0", "57b"}, false, "1.4.0 (0)"},
        {"unreadable", {}, true, "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logged = testing::sharedLogDetails("settings.read-version-failed").size();
        bundleGate.setInterval(60'000);
        bundle = c.bundle;
        bundleFails = c.fails;
        auto* about = build<SettingsAboutScreen>(SettingsPageScreenArgs{SettingsPane::about, false});
        EXPECT_EQ(about->versionRow()->value(), "…");
        bundleGate.start(0);
        QTest::qWait(20);
        EXPECT_EQ(about->versionRow()->label(), "Version");
        EXPECT_EQ(about->versionRow()->value(), c.shown);
        // An unreadable version is seen in the event log only, once.
        const QStringList details = testing::sharedLogDetails("settings.read-version-failed");
        EXPECT_EQ(details.size(), logged + (c.fails ? 1 : 0));
        if (c.fails && !details.isEmpty()) EXPECT_EQ(details.last(), "VellisError");
        delete about;
    }
}

// The platform is the one this build runs on, named where the start record names it.
TEST_F(SettingsAboutTest, PlatformIsTheOneThisBuildRunsOn) {
    open();
    EXPECT_EQ(page->platformRow()->value(), currentPlatform().display);
#if defined(Q_OS_LINUX)
    EXPECT_EQ(page->platformRow()->value(), "Linux");
#endif
}

TEST_F(SettingsAboutTest, ANewerBuildFromTheNudgeOffersTheDownloadWithoutCheckingAgain) {
    serveFeed(200, R"({"build": 58, "version": "1.5"})");
    launchCheck();
    open();
    EXPECT_EQ(updateText(), "Download update | Version 1.5 is available. Click to download.");
    EXPECT_EQ(page->updateRow()->tone(), TextTone::accent);
    EXPECT_TRUE(page->updatePipShown());
    const int requests = feedRequests();
    page->updateRow()->click();
    QTest::qWait(20);
    EXPECT_EQ(links->opened, QList<QUrl>{websiteDownloadUrl()});
    EXPECT_EQ(feedRequests(), requests);
}

TEST_F(SettingsAboutTest, ATapChecksAgainAndShowsTheNewResult) {
    open();
    EXPECT_EQ(updateText(), "Check for updates | Click to check for a newer version.");
    EXPECT_EQ(page->updateRow()->tone(), TextTone::ink);
    EXPECT_FALSE(page->updatePipShown());

    serveFeed(200, R"({"build": 57, "version": "1.4"})", 1);  // held until released
    page->updateRow()->click();
    waitUntil([&] { return feedRequests() == 1; });
    EXPECT_EQ(updateText(), "Check for updates | Checking for updates…");
    page->updateRow()->click();  // a second tap while checking starts nothing
    feed.releaseHeld();
    waitUntil([&] { return !page->updateRow()->subtitle().startsWith("Checking"); });
    EXPECT_EQ(updateText(), "Check for updates | You’re on the latest version.");
    EXPECT_EQ(feedRequests(), 1);

    serveFeed(500, "down");
    page->updateRow()->click();
    waitUntil([&] { return page->updateRow()->subtitle().startsWith("Couldn"); });
    EXPECT_EQ(updateText(), "Check for updates | Couldn’t check for updates. Click to retry.");
    EXPECT_TRUE(links->opened.isEmpty());
}

// An install an app store governs checks on its own and never reads the nudge.
TEST_F(SettingsAboutTest, AStoreGovernedInstallKeepsItsOwnResult) {
    websiteInstall = false;
    serveFeed(200, R"({"build": 58, "version": "1.5"})");
    launchCheck();
    open();
    EXPECT_EQ(updateText(), "Check for updates | Click to check for a newer version.");
    EXPECT_FALSE(page->updatePipShown());
    page->updateRow()->click();
    waitUntil([&] { return page->updateRow()->title() == "Update available"; });
    EXPECT_EQ(page->updateRow()->subtitle(), "Version 1.5 is available. Click to download.");
    EXPECT_EQ(page->updateRow()->tone(), TextTone::accent);
    EXPECT_FALSE(page->updatePipShown());
    EXPECT_TRUE(links->opened.isEmpty());
}

TEST_F(SettingsAboutTest, ALinkThatCannotOpenShowsTheToastAndNothingElse) {
    links->accepts = false;
    open();
    page->faqRow()->click();
    EXPECT_EQ(links->opened, QList<QUrl>{websiteFaqUrl()});
    EXPECT_TRUE(websiteFaqUrl().toString().endsWith("/vellis/faq"));
    EXPECT_EQ(visibleToast(), "Couldn’t open the link.");
    EXPECT_EQ(router()->destination(), Destination(LibraryScreenArgs{}));
    EXPECT_EQ(updateText(), "Check for updates | Click to check for a newer version.");
}

TEST_F(SettingsAboutTest, APageClosedDuringACheckIsLeftAlone) {
    open();
    serveFeed(200, R"({"build": 57})", 1);
    page->updateRow()->click();
    waitUntil([&] { return feedRequests() == 1; });
    delete page;
    feed.releaseHeld();
    waitUntil([&] { return nudge->state().result.has_value(); });
    EXPECT_EQ(nudge->state().result->state, UpdateState::upToDate);
}

// The hub's About row carries the pip only while the nudge has announced the build before.
TEST_F(SettingsAboutTest, TheHubsAboutPipFollowsTheNudgesHint) {
    auto* hub = build<SettingsScreen>(SettingsHubScreenArgs{});
    serveFeed(200, R"({"build": 58, "version": "1.5"})");
    launchCheck();  // announced now, by the toast
    EXPECT_FALSE(hub->aboutPipShown());
    launchCheck();  // a later launch: only the pip
    EXPECT_TRUE(nudge->state().showHint);
    EXPECT_TRUE(hub->aboutPipShown());
    serveFeed(200, R"({"build": 57})");
    testing::runTask(nudge->recheck());
    EXPECT_FALSE(hub->aboutPipShown());
}

}  // namespace
}  // namespace vellis
