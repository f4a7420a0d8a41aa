#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vellis;
using vellis::testing::ManualClock;
using vellis::testing::processEvents;
using vellis::testing::runTask;

namespace {

// Records builds and disposals across a small graph: config <- repository <- controller, and an
// unrelated clock entry.
struct Journal {
    std::vector<QString> events;
    int builds(const QString& name) const {
        return int(std::count(events.begin(), events.end(), "build " + name));
    }
};
Journal* journal = nullptr;

std::shared_ptr<QString> made(Ref& ref, const QString& name, const QString& value) {
    journal->events.push_back("build " + name);
    ref.onDispose([name] { journal->events.push_back("dispose " + name); });
    return std::make_shared<QString>(value);
}

const Provider<QString> configProvider{"config", [](Ref& ref) { return made(ref, "config", "cfg"); }};
const Provider<QString> repositoryProvider{
    "repository",
    [](Ref& ref) { return made(ref, "repository", "repo(" + *ref.watch(configProvider) + ")"); }};
const Provider<QString> controllerProvider{
    "controller",
    [](Ref& ref) { return made(ref, "controller", "ctl(" + *ref.watch(repositoryProvider) + ")"); }};
const Provider<QString> unrelatedProvider{"unrelated", [](Ref& ref) { return made(ref, "unrelated", "u"); }};
const ProviderFamily<QString, QString> noteProvider{
    "note", [](Ref& ref, const QString& id) {
        return made(ref, "note " + id, id + "@" + *ref.watch(repositoryProvider));
    }};

class ProviderContainerTest : public ::testing::Test {
protected:
    ProviderContainerTest() { journal = &log; }
    ~ProviderContainerTest() override { journal = nullptr; }
    Journal log;
};

}  // namespace

TEST_F(ProviderContainerTest, BuildsOnFirstReadThenServesTheCachedObject) {
    ProviderContainer container;
    EXPECT_FALSE(container.contains(controllerProvider));
    const auto first = container.read(controllerProvider);
    EXPECT_EQ(*first, "ctl(repo(cfg))");
    EXPECT_EQ(container.read(controllerProvider), first);
    EXPECT_EQ(log.events, (std::vector<QString>{"build config", "build repository", "build controller"}));
}

TEST_F(ProviderContainerTest, InvalidateDisposesTheEntryAndEveryWatcherLatestFirstAndRebuildsOnRead) {
    ProviderContainer container;
    QSignalSpy replaced(&container, &ProviderContainer::entryReplaced);
    container.read(controllerProvider);
    container.read(noteProvider, QString("n1"));
    container.read(unrelatedProvider);
    log.events.clear();

    container.invalidate(configProvider);

    EXPECT_EQ(log.events, (std::vector<QString>{"dispose note n1", "dispose controller", "dispose repository",
                                                "dispose config"}));
    QStringList names;
    for (const auto& args : replaced) names << args.at(0).toString();
    EXPECT_EQ(names, (QStringList{"note(n1)", "controller", "repository", "config"}));
    EXPECT_TRUE(container.contains(unrelatedProvider));
    EXPECT_FALSE(container.contains(repositoryProvider));

    log.events.clear();
    EXPECT_EQ(*container.read(controllerProvider), "ctl(repo(cfg))");
    EXPECT_EQ(log.events, (std::vector<QString>{"build config", "build repository", "build controller"}));
}

TEST_F(ProviderContainerTest, InvalidatingADependentLeavesWhatItWatchedAlone) {
    ProviderContainer container;
    container.read(controllerProvider);
    log.events.clear();
    container.invalidate(controllerProvider);
    container.read(controllerProvider);
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose controller", "build controller"}));
}

TEST_F(ProviderContainerTest, ClosingDisposesEverythingInReverseOrderOfConstruction) {
    {
        ProviderContainer container;
        container.read(unrelatedProvider);
        container.read(controllerProvider);
        container.read(noteProvider, QString("n2"));
        log.events.clear();
    }
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose note n2", "dispose controller", "dispose repository",
                                                "dispose config", "dispose unrelated"}));
}

TEST_F(ProviderContainerTest, OverridesReplaceRecipesAndDisposeWhatWasBuilt) {
    ProviderContainer container;
    container.overrideWith(configProvider, std::make_shared<QString>("fake"));
    EXPECT_EQ(*container.read(controllerProvider), "ctl(repo(fake))");
    EXPECT_EQ(log.builds("config"), 0);

    log.events.clear();
    container.overrideWith<QString>(repositoryProvider,
                                    [](Ref& ref) { return made(ref, "fake repository", "fake-repo"); });
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose controller", "dispose repository"}));
    EXPECT_EQ(*container.read(controllerProvider), "ctl(fake-repo)");

    container.overrideWith(noteProvider, QString("n3"), std::make_shared<QString>("pinned"));
    EXPECT_EQ(*container.read(noteProvider, QString("n3")), "pinned");
    EXPECT_EQ(*container.read(noteProvider, QString("n4")), "n4@fake-repo");
}

TEST_F(ProviderContainerTest, FamilyKeysAreSeparateEntries) {
    ProviderContainer container;
    const auto a = container.read(noteProvider, QString("a"));
    container.read(noteProvider, QString("b"));
    log.events.clear();
    container.invalidate(noteProvider, QString("a"));
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose note a"}));
    EXPECT_NE(container.read(noteProvider, QString("a")), a);
    log.events.clear();
    container.invalidateFamily(noteProvider);
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose note a", "dispose note b"}));
}

TEST_F(ProviderContainerTest, ABatchRebuildsEachEntryAViewReadsAgainOnce) {
    ProviderContainer container;
    // A view that reads the controller again as soon as it is dropped.
    QObject view;
    QObject::connect(&container, &ProviderContainer::entryReplaced, &view, [&](const QString& name) {
        if (name == "controller") container.read(controllerProvider);
    });
    container.read(controllerProvider);
    container.read(noteProvider, QString("n1"));
    log.events.clear();

    container.invalidateAll({controllerProvider, repositoryProvider, noteProvider});
    EXPECT_EQ(log.builds("controller"), 1);
    EXPECT_EQ(log.builds("repository"), 1);
    EXPECT_EQ(log.builds("config"), 0);
    EXPECT_FALSE(container.contains(noteProvider));  // nobody read it again
    EXPECT_EQ(*container.read(controllerProvider), "ctl(repo(cfg))");
}

namespace {
VELLIS_DECLARE_ERROR(CloseFailed, VellisError);

const Provider<QString> leakyProvider{"leaky", [](Ref& ref) {
                                          ref.onDispose([] { journal->events.push_back("dispose leaky"); });
                                          ref.onDispose([] { throw CloseFailed("database is locked"); });
                                          return std::make_shared<QString>("l");
                                      }};
}  // namespace

TEST_F(ProviderContainerTest, AFailingCleanUpIsLoggedOnceAndTheOthersStillRun) {
    vellis::testing::TempFolder folder;
    ManualClock clock(1'738'314'902'000);
    EventLog events(clock);
    runTask(events.init(folder.path()));
    ProviderContainer container(nullptr, events);
    container.read(leakyProvider);

    container.invalidate(leakyProvider);
    events.waitForWrites();

    EXPECT_EQ(log.events, (std::vector<QString>{"dispose leaky"}));  // ran after the one that threw
    QFile file(folder.file(EventLog::currentFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "2025-01-31T09:15:02.000000Z provider.dispose-failed leaky CloseFailed\n");
}

namespace {
extern const Provider<int> cycleA;
const Provider<int> cycleB{"cycleB", [](Ref& ref) { return std::make_shared<int>(*ref.watch(cycleA)); }};
const Provider<int> cycleA{"cycleA", [](Ref& ref) { return std::make_shared<int>(*ref.watch(cycleB)); }};

int failuresLeft = 0;
const Provider<int> flakyProvider{"flaky", [](Ref& ref) {
                                      ref.onDispose([] { journal->events.push_back("dispose flaky"); });
                                      if (failuresLeft-- > 0) throw VellisError("not yet");
                                      return std::make_shared<int>(7);
                                  }};
}  // namespace

TEST_F(ProviderContainerTest, CyclesAndFailedBuildsThrowAndLeaveNothingCached) {
    ProviderContainer container;
    EXPECT_THROW(container.read(cycleA), ProviderError);
    EXPECT_FALSE(container.contains(cycleA));
    EXPECT_FALSE(container.contains(cycleB));

    failuresLeft = 1;
    EXPECT_THROW(container.read(flakyProvider), VellisError);
    EXPECT_EQ(log.events, (std::vector<QString>{"dispose flaky"}));
    EXPECT_FALSE(container.contains(flakyProvider));
    EXPECT_EQ(*container.read(flakyProvider), 7);
}

namespace {
ManualClock* asyncClock = nullptr;
int loadCount = 0;
const AsyncProvider<QString> profileProvider{"profile", [](Ref&) -> QCoro::Task<QString> {
                                                 const int attempt = ++loadCount;
                                                 co_await sleepFor(*asyncClock, 100);
                                                 if (attempt == 99) throw VellisError("offline");
                                                 co_return QString("profile %1").arg(attempt);
                                             }};
// A plain entry that shows the asynchronous one's state.
const Provider<QString> bannerProvider{
    "banner", [](Ref& ref) {
        const AsyncValue<QString> profile = ref.watch(profileProvider);
        return std::make_shared<QString>(profile.isLoading() ? "loading" : *profile.valueOrNull());
    }};
const AsyncProvider<QString> greetingProvider{"greeting", [](Ref& ref) -> QCoro::Task<QString> {
                                                  const QString profile =
                                                      co_await ref.watchFuture(profileProvider);
                                                  co_return "hello " + profile;
                                              }};

// Coroutines take what they use as parameters: a capturing lambda's closure would be gone by the
// time the coroutine resumes.
QCoro::Task<> noteFailure(ProviderContainer& container, bool& failed) {
    try {
        co_await container.future(profileProvider);
    } catch (const VellisError&) {
        failed = true;
    }
}

QCoro::Task<> storeGreeting(ProviderContainer& container, QString& greeting) {
    greeting = co_await container.future(greetingProvider);
}

class AsyncEntries : public ::testing::Test {
protected:
    AsyncEntries() {
        asyncClock = &clock;
        loadCount = 0;
    }
    ~AsyncEntries() override { asyncClock = nullptr; }
    ManualClock clock;
};
}  // namespace

TEST_F(AsyncEntries, MoveFromLoadingToValueAndRebuildTheirStateWatchers) {
    ProviderContainer container;
    QSignalSpy changed(&container, &ProviderContainer::entryChanged);
    EXPECT_TRUE(container.read(profileProvider).isLoading());
    EXPECT_EQ(*container.read(bannerProvider), "loading");

    clock.advance(100);
    EXPECT_EQ(container.read(profileProvider).value(), "profile 1");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "profile");
    EXPECT_FALSE(container.contains(bannerProvider));
    EXPECT_EQ(*container.read(bannerProvider), "profile 1");
    EXPECT_EQ(loadCount, 1);
}

TEST_F(AsyncEntries, EveryReaderWaitsOnTheSameLoadAndAFailureReachesThemAll) {
    ProviderContainer container;
    loadCount = 98;
    bool firstFailed = false, secondFailed = false;
    auto first = noteFailure(container, firstFailed);
    auto second = noteFailure(container, secondFailed);
    clock.advance(100);
    processEvents();
    EXPECT_TRUE(firstFailed);
    EXPECT_TRUE(secondFailed);
    EXPECT_EQ(loadCount, 99);
    const AsyncValue<QString> state = container.read(profileProvider);
    ASSERT_TRUE(state.hasError());
    EXPECT_EQ(state.error().message, "offline");
    EXPECT_EQ(state.error().typeName, "VellisError");
}

TEST_F(AsyncEntries, InvalidatingWhileLoadingDropsTheStaleResultAndWaitersGetTheNewOne) {
    ProviderContainer container;
    QString greeting;
    auto waiter = storeGreeting(container, greeting);
    clock.advance(50);
    container.invalidate(profileProvider);  // disposes greeting too, which watched it
    EXPECT_FALSE(container.contains(greetingProvider));
    clock.advance(50);  // the first load finishes now, into a disposed entry
    processEvents();
    EXPECT_TRUE(greeting.isEmpty());
    clock.advance(100);
    processEvents();
    EXPECT_EQ(greeting, "hello profile 2");
    EXPECT_EQ(container.read(profileProvider).value(), "profile 2");
}

namespace {
const ProviderFamily<AsyncEntry<QString>, QString> loadedNoteProvider{
    "loadedNote", [](Ref&, const QString& id) {
        return std::make_shared<AsyncEntry<QString>>([](QString id) -> QCoro::Task<QString> {
            const int attempt = ++loadCount;
            co_await sleepFor(*asyncClock, 100);
            co_return QString("%1 #%2").arg(id).arg(attempt);
        }(id));
    }};

QCoro::Task<> storeNote(ProviderContainer& container, QString& note) {
    note = co_await container.future(loadedNoteProvider, QString("n1"));
}
}  // namespace

TEST_F(AsyncEntries, FamilyMembersEndTheirLoadWhenDisposedAndWaitersGetTheRebuiltMember) {
    ProviderContainer container;
    QString note;
    auto waiter = storeNote(container, note);
    const auto first = container.read(loadedNoteProvider, QString("n1"));
    clock.advance(50);
    container.invalidate(loadedNoteProvider, QString("n1"));
    EXPECT_TRUE(first->isDisposed());
    clock.advance(50);  // the first load ends now; its result goes nowhere
    processEvents();
    EXPECT_TRUE(first->state().isLoading());
    EXPECT_TRUE(note.isEmpty());
    clock.advance(100);
    processEvents();
    EXPECT_EQ(note, "n1 #2");
}

TEST_F(AsyncEntries, WaitersFailWhenTheContainerClosesWhileLoading) {
    auto container = std::make_unique<ProviderContainer>();
    bool failed = false;
    auto waiter = noteFailure(*container, failed);
    container->close();
    processEvents();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(container->contains(profileProvider));
    clock.advance(100);  // the load, cut off, runs out and frees itself
    EXPECT_EQ(loadCount, 1);
}
