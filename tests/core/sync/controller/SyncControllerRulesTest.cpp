#include "ManualClock.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/RunDetached.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "core/data/notes/TombstoneGc.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/SyncStore.h"
#include "core/sync/controller/SyncController.h"
#include "core/sync/controller/SyncTexts.h"
#include "core/sync/engine/SyncPoisonException.h"
#include "doubles/InMemorySecretStore.h"
#include "fakes/account_service/LoopbackAccountService.h"

#include <QFuture>
#include <QPromise>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <gtest/gtest.h>

#include <deque>

namespace vellis::testing {
namespace {

VELLIS_DECLARE_ERROR(ScriptedFailure, VellisError);

// What the test scripts for the engines the controller builds, and what they report back. Shared,
// so it outlives an engine that a teardown dropped.
struct EngineScript {
    std::deque<std::function<int()>> outcomes;  // one per pass; none left: the pass merges nothing
    int passes = 0;
    int engines = 0;
    int cancels = 0;
    bool hold = false;
    std::shared_ptr<QPromise<void>> held;

    void release() {
        if (auto open = std::exchange(held, nullptr)) open->finish();
    }
};

// An engine whose passes answer from the script after a real wait, and may be held open.
class ScriptedEngine final : public SyncEngine {
public:
    explicit ScriptedEngine(std::shared_ptr<EngineScript> script) : _script(std::move(script)) {}

    QCoro::Task<int> syncNow() override {
        const std::shared_ptr<EngineScript> script = _script;
        ++script->passes;
        co_await suspendFor(2);
        if (script->hold) {
            auto open = std::make_shared<QPromise<void>>();
            open->start();
            script->held = open;
            QFuture<void> released = open->future();
            co_await released;
        }
        std::function<int()> outcome = [] { return 0; };
        if (!script->outcomes.empty()) {
            outcome = script->outcomes.front();
            script->outcomes.pop_front();
        }
        co_return outcome();
    }
    QCoro::Task<> push(std::optional<Hlc>, std::optional<Hlc>) override { co_await suspendFor(1); }
    QCoro::Task<int> pull(bool) override { co_return 0; }
    QCoro::Task<bool> bootstrapFromSnapshot() override { co_return false; }
    QCoro::Task<> maybeWriteSnapshot() override { co_return; }
    std::optional<Hlc> restoredOwnThrough() const override { return std::nullopt; }
    QCoro::Task<Hlc> canonicalTime() override { co_return Hlc::zero(QStringLiteral("node-a")); }
    void setOnPageLanded(std::function<void()>) override {}
    void cancel() override { ++_script->cancels; }

private:
    std::shared_ptr<EngineScript> _script;
};

std::function<int()> failsWith(int status) {
    return
        [status]() -> int { throw SyncApiException(status, QStringLiteral("service says %1").arg(status)); };
}

// A signed-in account on a loopback service whose first sync is done, and a controller over it
// driven by a manual clock and an engine from the script.
class SyncControllerRules : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ada@example.com");

    SyncControllerRules() {
        runTask(log.init(folder.path()));
        database = std::shared_ptr<VellisDatabase>(runTask(VellisDatabase::open(
            QStringLiteral("key"), QStringLiteral("node-a"), folder.file(QStringLiteral("vellis.db")))));
        store = NoteRepositories(*database);
        AccountController::Services services;
        services.secrets = std::make_shared<InMemorySecretStore>();
        services.preferences = preferences;
        services.housekeeping = [housekeeping =
                                     store.housekeeping]() -> QCoro::Task<std::shared_ptr<SyncHousekeeping>> {
            co_return std::shared_ptr<SyncHousekeeping>(housekeeping);
        };
        services.baseAddress = service.baseAddress();
        services.log = &log;
        account = std::make_shared<AccountController>(std::move(services));
        account->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return account->state().status != AccountStatus::unknown; }));
        runTask(account->startEmailVerification(kEmail));
        runTask(account->signUp(kEmail, QStringLiteral("correct horse"),
                                QString::fromLatin1(AccountBook::emailCode)));
        SyncStore(*preferences).completeFirstSync();
    }
    ~SyncControllerRules() override {
        script->hold = false;
        script->release();
        controller.reset();
        account->close();
        processEvents();
    }

    // Builds the controller and waits for its first pass, which starts it.
    void start() {
        SyncController::Services services;
        services.account = account;
        services.noteStore = [database = database,
                              store = store]() -> QCoro::Task<SyncController::NoteStore> {
            co_await suspendFor(5);  // the store opens on its own thread
            co_return SyncController::NoteStore{database, store.notebooks, store.housekeeping};
        };
        services.preferences = preferences;
        services.mergePrompt = prompt;
        services.serviceFactory = [script = script](SyncController::EngineParts) {
            ++script->engines;
            return std::make_unique<ScriptedEngine>(script);
        };
        services.observeResume = [this](std::function<void()> resumed) {
            resume = std::move(resumed);
            return std::shared_ptr<void>(std::make_shared<int>(0));
        };
        services.clock = &clock;
        services.timers = &clock;
        services.log = &log;
        controller = std::make_unique<SyncController>(std::move(services));
        waitForPasses(1);
    }

    void waitForPasses(int passes) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return script->passes >= passes && controller->state().phase != SyncPhase::syncing;
        })) << "passes "
            << script->passes;
        processEvents();
        EXPECT_EQ(script->passes, passes);
    }
    // Moves the manual clock on and lets what falls due run.
    void advance(qint64 ms) {
        clock.advance(ms);
        processEvents();
    }
    void change() {
        runTask(store.notebooks->createNotebook(QStringLiteral("Walks")));
        processEvents();
    }
    QString logText() {
        log.waitForWrites();
        return QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName)));
    }

    ManualClock clock;
    TempFolder folder;
    EventLog log{SystemClock::instance()};
    LoopbackAccountService service;
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.file(QStringLiteral("preferences.ini")), log);
    std::shared_ptr<VellisDatabase> database;
    NoteRepositories store;
    std::shared_ptr<AccountController> account;
    std::shared_ptr<MergePromptController> prompt = std::make_shared<MergePromptController>();
    std::shared_ptr<EngineScript> script = std::make_shared<EngineScript>();
    std::function<void()> resume;
    std::unique_ptr<SyncController> controller;
};

TEST_F(SyncControllerRules, StartsWithAPassAndPassesAgainWhenTheAppResumes) {
    start();
    EXPECT_EQ(script->engines, 1);
    EXPECT_EQ(controller->state().phase, SyncPhase::idle);
    EXPECT_EQ(controller->state().lastSyncedAt, clock.nowLocal());
    ASSERT_TRUE(resume);
    resume();
    waitForPasses(2);
    EXPECT_TRUE(runTask(controller->isFullySynced()));
}

TEST_F(SyncControllerRules, ChangesOneSecondApartLeadToOnePassThreeSecondsAfterTheLast) {
    start();
    change();
    advance(1000);
    change();
    advance(1000);
    change();
    advance(2999);
    EXPECT_EQ(script->passes, 1);
    advance(1);
    waitForPasses(2);
}

TEST_F(SyncControllerRules, RequestsDuringAPassCollapseIntoExactlyOneMore) {
    start();
    script->hold = true;
    runDetached(controller->syncNow(), log);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(script->held); }));
    EXPECT_EQ(controller->state().phase, SyncPhase::syncing);
    EXPECT_FALSE(controller->state().initial) << "a pass has finished since sync was enabled";
    runDetached(controller->syncNow(), log);
    runDetached(controller->syncNow(), log);
    change();  // a change during the pass waits for its debounce
    script->hold = false;
    script->release();
    waitForPasses(3);
    processEvents();
    EXPECT_EQ(script->passes, 3);
}

// Four failures with 503 retry after 10, 30, 60 and 120 s, the fifth again after 120 s; a success
// restarts the schedule.
TEST_F(SyncControllerRules, ServiceFailuresRetryOnTheBackOffSchedule) {
    for (int i = 0; i < 5; ++i) script->outcomes.push_back(failsWith(503));
    script->outcomes.push_back([] { return 0; });
    script->outcomes.push_back(failsWith(503));
    start();
    int passes = 1;
    for (const int delay : {10'000, 30'000, 60'000, 120'000, 120'000}) {
        SCOPED_TRACE(delay);
        EXPECT_EQ(controller->state().phase, SyncPhase::error);
        advance(delay - 1);
        EXPECT_EQ(script->passes, passes);
        advance(1);
        waitForPasses(++passes);
    }
    EXPECT_EQ(controller->state().phase, SyncPhase::idle);
    advance(600'000);
    EXPECT_EQ(script->passes, passes) << "a success schedules no retry";

    runTask(controller->syncNow());
    ++passes;
    advance(9'999);
    EXPECT_EQ(script->passes, passes);
    advance(1);
    waitForPasses(passes + 1);
}

struct FailureCase {
    const char* name;
    std::function<int()> outcome;
    SyncPhase phase;
    std::optional<QString> error;
    QString logLine;
    bool retried;
};

class PassFailures : public SyncControllerRules, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PassFailures, EndInTheirStatusAndLogLineAndRetryOnlyWhenTheServiceMayRecover) {
    const FailureCase& failure = GetParam();
    script->outcomes.push_back(failure.outcome);
    start();
    const std::optional<QDateTime> lastSynced = controller->state().lastSyncedAt;
    EXPECT_EQ(controller->state(), (SyncStatus{failure.phase, lastSynced, failure.error, false}));
    EXPECT_TRUE(logText().contains(failure.logLine)) << logText();
    advance(10'000);
    processEvents();
    EXPECT_EQ(script->passes, failure.retried ? 2 : 1);
    waitForPasses(failure.retried ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PassFailures,
    ::testing::Values(
        FailureCase{"Unreachable", failsWith(0), SyncPhase::offline, std::nullopt,
                    "sync.error 0 service says 0", true},
        FailureCase{"ServerError", failsWith(503), SyncPhase::error, "service says 503",
                    "sync.error 503 service says 503", true},
        FailureCase{"SessionExpired", failsWith(401), SyncPhase::error,
                    QString::fromUtf8(synctexts::sessionExpired), "sync.error 401 service says 401", false},
        FailureCase{"OutOfDate", failsWith(426), SyncPhase::error, QString::fromUtf8(synctexts::outdated),
                    "sync.error 426 service says 426", false},
        FailureCase{"Poison", []() -> int { throw SyncPoisonException(7, QStringLiteral("bad")); },
                    SyncPhase::error, QString::fromUtf8(synctexts::poisoned), "sync.poison cursor 7", false},
        FailureCase{"Other", []() -> int { throw ScriptedFailure(QStringLiteral("disk full")); },
                    SyncPhase::error, QStringLiteral("disk full"), "sync.fail ScriptedFailure", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncControllerRules, TheTombstonePurgeRunsFromTheSecondSuccessfulPassOn) {
    SyncStore(*preferences).setLastPushedHlc(Hlc(clock.nowUs(), 0, QStringLiteral("node-a")));
    start();
    processEvents();
    EXPECT_FALSE(preferences->read(kTombstoneVacuumAtKey).has_value()) << "not after the first pass";
    runTask(controller->syncNow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return preferences->read(kTombstoneVacuumAtKey).has_value(); }));
}

TEST_F(SyncControllerRules, SigningOutWaitsForTheRunningPassAndWritesNothingOfIt) {
    start();
    script->hold = true;
    script->outcomes.push_back(failsWith(503));
    runDetached(controller->syncNow(), log);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(script->held); }));

    bool signedOut = false;
    runDetached(
        [](std::shared_ptr<AccountController> account, bool& done) -> QCoro::Task<> {
            co_await account->signOut();
            done = true;
        }(account, signedOut),
        log);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->cancels == 1; }));
    EXPECT_EQ(controller->state(), SyncStatus{});
    runTask(suspendFor(50));
    EXPECT_FALSE(signedOut) << "the sign-out waits for the pass";
    EXPECT_EQ(account->state().status, AccountStatus::signedIn);

    script->hold = false;
    script->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedOut; }));
    EXPECT_EQ(controller->state(), SyncStatus{}) << "the late failure shows nothing";
    EXPECT_FALSE(logText().contains("sync.error")) << logText();
    advance(600'000);
    EXPECT_EQ(script->passes, 2) << "and is not retried";
}

TEST_F(SyncControllerRules, APassWhileNotSignedInTearsDownWithoutTheEngine) {
    start();
    account->set(AccountState{AccountStatus::signedOut, {}});
    EXPECT_EQ(script->cancels, 1);
    EXPECT_EQ(controller->state(), SyncStatus{});
    runTask(controller->syncNow());
    EXPECT_EQ(script->passes, 1);
    EXPECT_FALSE(runTask(controller->isFullySynced()));
}

}  // namespace
}  // namespace vellis::testing
