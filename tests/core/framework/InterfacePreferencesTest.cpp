/*
 * Checks the preferences that interface controllers keep in an ini file, and the list order that
 * ManualEditController holds during a manual edit. The persisted controllers share one
 * PreferencesStore, whose reads and writes setFaults can delay; the delays follow the fixture's
 * clock, so a test decides with clock.advance whether a load has answered yet. Tests plant values
 * with storeRaw before building a controller and look at the written result with storedRaw. The
 * ManualEditController tests need neither store nor clock.
 */
#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/framework/LaunchPreferencesController.h"
#include "core/framework/ManualEditController.h"
#include "core/framework/TextScaleController.h"
#include "core/framework/ThemeModeController.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::runTask;

namespace {

// Waits are written as multiples of this: half of it ends before a load has answered, twice or
// more leaves time for the answer.
constexpr int readDelayMs = 50;

class InterfacePreferencesTest : public vellis::testing::PreferencesFileTest {
protected:
    // The store already exists here, since member initializers run before the constructor body.
    // Tests that read through runTask without moving the clock switch the delays off again.
    InterfacePreferencesTest() { store->setFaults({.readDelayMs = readDelayMs, .writeDelayMs = 5}); }

    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(clock, file);
};

}  // namespace

// Names match case-sensitively: "Light" is as unknown as "sepia", and both give dark, just like a
// missing key.
TEST_F(InterfacePreferencesTest, ThemeModeReadsStoredNamesAndFallsBackToDark) {
    const struct {
        std::optional<QString> stored;
        ThemeMode expected;
    } cases[] = {
        {"system", ThemeMode::system}, {"light", ThemeMode::light}, {"dark", ThemeMode::dark},
        {"Light", ThemeMode::dark},    {"sepia", ThemeMode::dark},  {std::nullopt, ThemeMode::dark},
    };
    store->setFaults({});
    for (const auto& c : cases) {
        // Clears the previous case's value, or the case without a stored value would read that one
        // instead of an absent key.
        QSettings(file, QSettings::IniFormat).remove(ThemeModeController::key);
        if (c.stored) storeRaw(ThemeModeController::key, *c.stored);
        EXPECT_EQ(runTask(ThemeModeController::readStored(*store)), c.expected)
            << c.stored.value_or("(absent)");
    }
}

// The range is 0.85 to 1.4. Text that is no number gives the default 1.0 rather than a bound:
// converted to 0 and clamped, "large" would have come out as 0.85.
TEST_F(InterfacePreferencesTest, TextScaleIsClampedOnReadAndOnSet) {
    const struct {
        std::optional<QVariant> stored;
        double expected;
    } cases[] = {
        {2.0, 1.4}, {0.5, 0.85}, {1.2, 1.2}, {QString("large"), 1.0}, {std::nullopt, 1.0},
    };
    store->setFaults({});
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).remove(TextScaleController::key);
        if (c.stored) storeRaw(TextScaleController::key, *c.stored);
        EXPECT_DOUBLE_EQ(runTask(TextScaleController::readStored(*store)), c.expected);
    }

    TextScaleController scale(store, 1.0);
    scale.set(0.5);
    EXPECT_DOUBLE_EQ(scale.state(), 0.85);
    clock.advance(10);
    EXPECT_DOUBLE_EQ(storedRaw(TextScaleController::key).toDouble(), 0.85);
}

TEST_F(InterfacePreferencesTest, PreSeededControllersStartWithTheGivenValueAndDoNotLoad) {
    storeRaw(ThemeModeController::key, "light");
    storeRaw(TextScaleController::key, 1.3);
    ThemeModeController mode(store, ThemeMode::system);
    TextScaleController scale(store, 0.9);
    // Long enough for a load to arrive if one had been started; the stored values differ from the
    // given ones, so it would show.
    clock.advance(readDelayMs * 2);
    EXPECT_EQ(mode.state(), ThemeMode::system);
    EXPECT_DOUBLE_EQ(scale.state(), 0.9);
}

// Each persisted interface preference: built without a value it shows its default, then the
// stored value; but a value set before the store answered stays, and is what gets stored.
TEST_F(InterfacePreferencesTest, LateLoadAppliesTheStoredValueUnlessTheUserSetOneFirst) {
    storeRaw(ThemeModeController::key, "light");
    storeRaw(TextScaleController::key, 1.3);
    storeRaw(LaunchPreferencesController::shelfKey, "lastUsed");
    storeRaw(LaunchPreferencesController::lastNotebookKey, "nb-1");

    {
        ThemeModeController mode(store);
        TextScaleController scale(store);
        LaunchPreferencesController launch(store);
        EXPECT_EQ(mode.state(), ThemeMode::dark);
        EXPECT_DOUBLE_EQ(scale.state(), 1.0);
        EXPECT_EQ(launch.state(), LaunchPreferences{});
        clock.advance(readDelayMs * 3);
        EXPECT_EQ(mode.state(), ThemeMode::light);
        EXPECT_DOUBLE_EQ(scale.state(), 1.3);
        EXPECT_EQ(launch.state().shelf, LaunchShelf::lastUsed);
        EXPECT_EQ(launch.state().lastNotebookId, "nb-1");
    }

    ThemeModeController mode(store);
    TextScaleController scale(store);
    LaunchPreferencesController launch(store);
    // 25 of the 50 ms have passed, so the loads are still pending when the values are set.
    clock.advance(readDelayMs / 2);
    mode.set(ThemeMode::system);
    scale.set(1.1);
    launch.setShelf(LaunchShelf::specificNotebook);
    clock.advance(readDelayMs * 3);
    EXPECT_EQ(mode.state(), ThemeMode::system);
    EXPECT_DOUBLE_EQ(scale.state(), 1.1);
    EXPECT_EQ(launch.state().shelf, LaunchShelf::specificNotebook);
    EXPECT_EQ(launch.state().lastNotebookId, std::nullopt);  // the load was skipped whole
    EXPECT_EQ(storedRaw(ThemeModeController::key).toString(), "system");
    EXPECT_DOUBLE_EQ(storedRaw(TextScaleController::key).toDouble(), 1.1);
    EXPECT_EQ(storedRaw(LaunchPreferencesController::shelfKey).toString(), "specificNotebook");
}

TEST_F(InterfacePreferencesTest, RecordingTheLastNotebookIsNotAChoiceAndALaterLoadReplacesIt) {
    storeRaw(LaunchPreferencesController::lastNotebookKey, "stored");
    // The write takes 500 ms and the test waits only 200, so the file still holds "stored" when
    // the load reads it.
    store->setFaults({.readDelayMs = readDelayMs, .writeDelayMs = readDelayMs * 10});
    LaunchPreferencesController launch(store);
    launch.recordLastNotebook("opened");
    EXPECT_EQ(launch.state().lastNotebookId, "opened");
    clock.advance(readDelayMs * 4);
    EXPECT_EQ(launch.state().lastNotebookId, "stored");
}

TEST_F(InterfacePreferencesTest, ResolveLaunchTargetWaitsForTheLoadAndAnswersByShelf) {
    const struct {
        const char* shelf;
        std::optional<QString> expected;
    } cases[] = {
        {"allNotebooks", std::nullopt},
        {"lastUsed", "last"},
        {"specificNotebook", "chosen"},
        {"nonsense", std::nullopt},
    };
    // Both ids are stored in every case, so the shelf alone decides which one is the answer.
    storeRaw(LaunchPreferencesController::specificNotebookKey, "chosen");
    storeRaw(LaunchPreferencesController::lastNotebookKey, "last");
    for (const auto& c : cases) {
        storeRaw(LaunchPreferencesController::shelfKey, c.shelf);
        LaunchPreferencesController launch(store);
        // The outer optional tells whether the coroutine has answered, the inner one is the answer
        // itself, where nullopt means no particular notebook.
        std::optional<std::optional<QString>> answer;
        // The coroutine uses its captures through this lambda object, so the lambda has to outlive
        // the task; a temporary called in place would leave them dangling.
        const auto resolve = [&]() -> QCoro::Task<> { answer = co_await launch.resolveLaunchTarget(); };
        auto waiting = resolve();
        EXPECT_FALSE(answer.has_value());
        clock.advance(readDelayMs * 4);
        vellis::testing::processEvents();
        ASSERT_TRUE(answer.has_value()) << c.shelf;
        EXPECT_EQ(*answer, c.expected) << c.shelf;
    }
}

TEST_F(InterfacePreferencesTest, LastUsedWithNoNotebookEverOpenedGivesNothing) {
    storeRaw(LaunchPreferencesController::shelfKey, "lastUsed");
    LaunchPreferencesController launch(store);
    clock.advance(readDelayMs * 4);
    EXPECT_EQ(runTask(launch.resolveLaunchTarget()), std::nullopt);
}

TEST_F(InterfacePreferencesTest, RecordingTheSameNotebookAgainWritesNothing) {
    store->setFaults({});
    LaunchPreferencesController launch(store);
    vellis::testing::processEvents();
    launch.recordLastNotebook("a");
    // Removed behind the controller's back: if the second call wrote anything, the key would be in
    // the file again.
    QSettings(file, QSettings::IniFormat).remove(LaunchPreferencesController::lastNotebookKey);
    launch.recordLastNotebook("a");
    EXPECT_FALSE(
        QSettings(file, QSettings::IniFormat).contains(LaunchPreferencesController::lastNotebookKey));
}

TEST(ManualEditControllerTest, ReordersOnlyWhileActive) {
    const struct {
        int from;
        int to;
        QStringList expected;
    } cases[] = {
        {0, 2, {"b", "c", "a"}},
        {2, 0, {"c", "a", "b"}},
        {1, 1, {"a", "b", "c"}},
        {0, 3, {"a", "b", "c"}},  // outside the list: ignored
    };
    for (const auto& c : cases) {
        ManualEditController edit;
        // Before begin() both calls must leave the default state untouched, even with indexes that
        // would be valid later.
        edit.reorder(c.from, c.to);
        edit.reseed({"x"});
        EXPECT_EQ(edit.state(), ManualEditState{});

        edit.begin({"a", "b", "c"}, QString("notebook:1"));
        edit.reorder(c.from, c.to);
        EXPECT_EQ(edit.state().ids, c.expected);
        EXPECT_EQ(edit.state().scope, "notebook:1");
    }
}

TEST(ManualEditControllerTest, ReseedKeepsScopeAndEndClearsEverything) {
    ManualEditController edit;
    QStringList ids{"a", "b"};
    edit.begin(ids, QString("level"));
    ids.append("c");  // the state owns its own copy
    EXPECT_EQ(edit.state().ids, (QStringList{"a", "b"}));
    // Replaces only the ids; the edit stays active under the scope given to begin().
    edit.reseed({"b", "a"});
    EXPECT_EQ(edit.state(), (ManualEditState{true, {"b", "a"}, QString("level")}));
    edit.end();
    EXPECT_EQ(edit.state(), ManualEditState{});
}
