#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/LaunchPreferencesController.h"
#include "base/framework/ManualEditController.h"
#include "base/framework/TextScaleController.h"
#include "base/framework/ThemeModeController.h"
#include "doubles/FaultyPreferencesStore.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;

namespace {

class InterfacePreferencesTest : public vellis::testing::PreferencesFileTest {
protected:
    std::shared_ptr<FaultyPreferencesStore> store = std::make_shared<FaultyPreferencesStore>(file, log);
};

}  // namespace

TEST_F(InterfacePreferencesTest, ThemeModeReadsStoredNamesAndFallsBackToDark) {
    const struct {
        std::optional<QString> stored;
        ThemeMode expected;
    } cases[] = {
        {"system", ThemeMode::system}, {"light", ThemeMode::light}, {"dark", ThemeMode::dark},
        {"Light", ThemeMode::dark},    {"sepia", ThemeMode::dark},  {std::nullopt, ThemeMode::dark},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).remove(prefs::themeMode.key);
        if (c.stored) storeRaw(prefs::themeMode.key, *c.stored);
        EXPECT_EQ(ThemeModeController::readStored(*store), c.expected) << c.stored.value_or("(absent)");
        EXPECT_EQ(ThemeModeController(store).state(), c.expected) << c.stored.value_or("(absent)");
    }
}

TEST_F(InterfacePreferencesTest, TextScaleIsClampedOnReadAndOnSet) {
    const struct {
        std::optional<QVariant> stored;
        double expected;
    } cases[] = {
        {2.0, 1.4}, {0.5, 0.85}, {1.2, 1.2}, {QString("large"), 1.0}, {std::nullopt, 1.0},
    };
    for (const auto& c : cases) {
        QSettings(file, QSettings::IniFormat).remove(prefs::textScale.key);
        if (c.stored) storeRaw(prefs::textScale.key, *c.stored);
        EXPECT_DOUBLE_EQ(TextScaleController::readStored(*store), c.expected);
        EXPECT_DOUBLE_EQ(TextScaleController(store).state(), c.expected);
    }

    TextScaleController scale(store);
    scale.set(0.5);
    EXPECT_DOUBLE_EQ(scale.state(), 0.85);
    EXPECT_DOUBLE_EQ(storedRaw(prefs::textScale.key).toDouble(), 0.85);
}

// The first frame shows what is stored: each controller holds its stored value from the moment it
// is built, and no later change arrives.
TEST_F(InterfacePreferencesTest, EveryControllerStartsWithItsStoredValue) {
    storeRaw(prefs::themeMode.key, "light");
    storeRaw(prefs::textScale.key, 1.3);
    storeRaw(prefs::launchShelf.key, "lastUsed");
    storeRaw(prefs::launchSpecificNotebook.key, "nb-2");
    storeRaw(prefs::launchLastNotebook.key, "nb-1");

    ThemeModeController mode(store);
    TextScaleController scale(store);
    LaunchPreferencesController launch(store);
    QSignalSpy modeChanged(&mode, &StateNotifier::changed);
    QSignalSpy scaleChanged(&scale, &StateNotifier::changed);
    QSignalSpy launchChanged(&launch, &StateNotifier::changed);
    EXPECT_EQ(mode.state(), ThemeMode::light);
    EXPECT_DOUBLE_EQ(scale.state(), 1.3);
    EXPECT_EQ(launch.state(), (LaunchPreferences{LaunchShelf::lastUsed, "nb-2", "nb-1"}));

    vellis::testing::processEvents();
    EXPECT_EQ(modeChanged.count() + scaleChanged.count() + launchChanged.count(), 0);
}

// A setter shows the value at once and has stored it when it returns; nothing replaces it later.
TEST_F(InterfacePreferencesTest, AValueTheUserSetsIsShownStoredAndKept) {
    storeRaw(prefs::themeMode.key, "light");
    storeRaw(prefs::textScale.key, 1.3);
    storeRaw(prefs::launchShelf.key, "lastUsed");
    ThemeModeController mode(store);
    TextScaleController scale(store);
    LaunchPreferencesController launch(store);

    mode.set(ThemeMode::system);
    scale.set(1.1);
    launch.setShelf(LaunchShelf::specificNotebook);
    launch.setSpecificNotebook("nb-3");
    EXPECT_EQ(mode.state(), ThemeMode::system);
    EXPECT_DOUBLE_EQ(scale.state(), 1.1);
    EXPECT_EQ(launch.state(), (LaunchPreferences{LaunchShelf::specificNotebook, "nb-3", std::nullopt}));
    EXPECT_EQ(storedRaw(prefs::themeMode.key).toString(), "system");
    EXPECT_DOUBLE_EQ(storedRaw(prefs::textScale.key).toDouble(), 1.1);
    EXPECT_EQ(storedRaw(prefs::launchShelf.key).toString(), "specificNotebook");
    EXPECT_EQ(storedRaw(prefs::launchSpecificNotebook.key).toString(), "nb-3");

    storeRaw(prefs::themeMode.key, "dark");
    vellis::testing::processEvents();
    EXPECT_EQ(mode.state(), ThemeMode::system);
}

TEST_F(InterfacePreferencesTest, ResolveLaunchTargetAnswersByTheStoredShelf) {
    const struct {
        const char* shelf;
        std::optional<QString> expected;
    } cases[] = {
        {"allNotebooks", std::nullopt},
        {"lastUsed", "last"},
        {"specificNotebook", "chosen"},
        {"nonsense", std::nullopt},
    };
    storeRaw(prefs::launchSpecificNotebook.key, "chosen");
    storeRaw(prefs::launchLastNotebook.key, "last");
    for (const auto& c : cases) {
        storeRaw(prefs::launchShelf.key, c.shelf);
        EXPECT_EQ(LaunchPreferencesController(store).resolveLaunchTarget(), c.expected) << c.shelf;
    }
}

TEST_F(InterfacePreferencesTest, LastUsedWithNoNotebookEverOpenedGivesNothing) {
    storeRaw(prefs::launchShelf.key, "lastUsed");
    EXPECT_EQ(LaunchPreferencesController(store).resolveLaunchTarget(), std::nullopt);
}

// Recording where the user was is what a later launch on the last-used shelf opens.
TEST_F(InterfacePreferencesTest, TheLastNotebookRecordedIsWhatTheNextLaunchOpens) {
    storeRaw(prefs::launchShelf.key, "lastUsed");
    storeRaw(prefs::launchLastNotebook.key, "before");
    {
        LaunchPreferencesController launch(store);
        EXPECT_EQ(launch.resolveLaunchTarget(), "before");
        launch.recordLastNotebook("opened");
        EXPECT_EQ(launch.state().lastNotebookId, "opened");
        EXPECT_EQ(launch.state().shelf, LaunchShelf::lastUsed);
    }
    EXPECT_EQ(LaunchPreferencesController(store).resolveLaunchTarget(), "opened");
}

TEST_F(InterfacePreferencesTest, RecordingTheSameNotebookAgainWritesNothing) {
    LaunchPreferencesController launch(store);
    launch.recordLastNotebook("a");
    QSettings(file, QSettings::IniFormat).remove(prefs::launchLastNotebook.key);
    launch.recordLastNotebook("a");
    EXPECT_FALSE(QSettings(file, QSettings::IniFormat).contains(prefs::launchLastNotebook.key));
}

// An unreadable store gives every controller its default; an unwritable one keeps each choice in
// memory for the run. The event log hears of it once.
TEST_F(InterfacePreferencesTest, StoreFailuresLeaveDefaultsAndChoicesInMemoryAndAreLoggedOnce) {
    storeRaw(prefs::themeMode.key, "light");
    storeRaw(prefs::textScale.key, 1.3);
    storeRaw(prefs::launchShelf.key, "lastUsed");
    storeRaw(prefs::launchLastNotebook.key, "nb-1");
    store->failReads = true;
    store->failWrites = true;

    ThemeModeController mode(store);
    TextScaleController scale(store);
    LaunchPreferencesController launch(store);
    EXPECT_EQ(mode.state(), ThemeMode::dark);
    EXPECT_DOUBLE_EQ(scale.state(), 1.0);
    EXPECT_EQ(launch.state(), LaunchPreferences{});

    mode.set(ThemeMode::system);
    scale.set(1.2);
    launch.setShelf(LaunchShelf::specificNotebook);
    launch.recordLastNotebook("nb-2");
    EXPECT_EQ(mode.state(), ThemeMode::system);
    EXPECT_DOUBLE_EQ(scale.state(), 1.2);
    EXPECT_EQ(launch.state(), (LaunchPreferences{LaunchShelf::specificNotebook, std::nullopt, "nb-2"}));
    EXPECT_EQ(storedRaw(prefs::themeMode.key).toString(), "light");
    EXPECT_EQ(storedRaw(prefs::launchLastNotebook.key).toString(), "nb-1");
    EXPECT_EQ(logged("preferences.failed").size(), 1);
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
    edit.reseed({"b", "a"});
    EXPECT_EQ(edit.state(), (ManualEditState{true, {"b", "a"}, QString("level")}));
    edit.end();
    EXPECT_EQ(edit.state(), ManualEditState{});
}
