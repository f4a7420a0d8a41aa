#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/framework/Preference.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::runTask;

namespace {

enum class Mode { system, light, dark };

}  // namespace

template <>
struct vellis::EnumNames<Mode> {
    static constexpr std::pair<Mode, const char*> table[] = {
        {Mode::system, "system"}, {Mode::light, "light"}, {Mode::dark, "dark"}};
};

namespace {

class PreferenceTest : public vellis::testing::PreferencesFileTest {
protected:
    PreferenceTest() { store.setFaults({.readDelayMs = 50, .writeDelayMs = 20}); }

    PreferencesStore store{clock, file};
};

}  // namespace

TEST_F(PreferenceTest, StartsWithTheDefaultAndAppliesTheStoredValueWhenItArrives) {
    storeRaw("theme_mode", "dark");
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    QSignalSpy changed(&mode, &StateNotifier::changed);
    EXPECT_EQ(mode.state(), Mode::system);
    EXPECT_FALSE(mode.isLoaded());

    clock.advance(50);
    EXPECT_TRUE(mode.isLoaded());
    EXPECT_EQ(mode.state(), Mode::dark);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PreferenceTest, AValueTheUserSetsBeforeTheStoredOneArrivesWins) {
    storeRaw("theme_mode", "dark");
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    clock.advance(10);
    mode.set(Mode::light);
    EXPECT_EQ(mode.state(), Mode::light);  // state first, before anything is written

    clock.advance(100);
    EXPECT_EQ(mode.state(), Mode::light);
    EXPECT_EQ(storedRaw("theme_mode").toString(), "light");  // stored by name
}

TEST_F(PreferenceTest, StoredValuesOfTheWrongShapeReadAsTheDefault) {
    storeRaw("theme_mode", "sepia");
    storeRaw("text_scale", "large");
    storeRaw("summaries", "maybe");
    storeRaw("segment_seconds", "30");
    Preference<Mode> mode(store, "theme_mode", Mode::light);
    Preference<double> scale(store, "text_scale", 1.0);
    Preference<bool> summaries(store, "summaries", true);
    Preference<int> segment(store, "segment_seconds", 25);
    Preference<QString> absent(store, "missing_key", "fallback");
    clock.advance(50);
    EXPECT_EQ(mode.state(), Mode::light);
    EXPECT_EQ(scale.state(), 1.0);
    EXPECT_EQ(summaries.state(), true);
    EXPECT_EQ(segment.state(), 30);
    EXPECT_EQ(absent.state(), "fallback");
    EXPECT_TRUE(absent.isLoaded());
}

TEST_F(PreferenceTest, ValuesSurviveAWriteAndReadRoundTrip) {
    Preference<double> scale(store, "text_scale", 1.0);
    Preference<bool> flag(store, "cloud_processing", false);
    Preference<QString> prompt(store, "prompt", "");
    clock.advance(50);
    scale.set(1.15);
    flag.set(true);
    prompt.set("Summarise — briefly…");
    clock.advance(20);

    Preference<double> scaleAgain(store, "text_scale", 1.0);
    Preference<bool> flagAgain(store, "cloud_processing", false);
    Preference<QString> promptAgain(store, "prompt", "");
    clock.advance(50);
    EXPECT_EQ(scaleAgain.state(), 1.15);
    EXPECT_TRUE(flagAgain.state());
    EXPECT_EQ(promptAgain.state(), "Summarise — briefly…");
}

TEST_F(PreferenceTest, ReadAndWriteFailuresAreIgnored) {
    storeRaw("theme_mode", "dark");
    store.setFaults({.readDelayMs = 50, .failReads = true, .failWrites = true});
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    clock.advance(50);
    EXPECT_TRUE(mode.isLoaded());
    EXPECT_EQ(mode.state(), Mode::system);

    mode.set(Mode::light);
    clock.advance(50);
    EXPECT_EQ(mode.state(), Mode::light);
    EXPECT_EQ(storedRaw("theme_mode").toString(), "dark");
    EXPECT_FALSE(runTask(store.write("theme_mode", "light")));
}

TEST_F(PreferenceTest, AValueReadBeforeTheFirstFrameSkipsTheLateLoad) {
    storeRaw("text_scale", "1.2");
    store.setFaults({});
    const double stored = runTask(store.readValue<double>("text_scale", 1.0));
    storeRaw("text_scale", "0.9");  // a later change must not arrive as a late load
    Preference<double> scale(store, "text_scale", 1.0, stored);
    clock.advance(100);
    EXPECT_EQ(scale.state(), 1.2);
    EXPECT_TRUE(scale.isLoaded());
}

TEST_F(PreferenceTest, APreferenceGoneBeforeItsValueArrivesIsLeftAlone) {
    storeRaw("theme_mode", "dark");
    { Preference<Mode> shortLived(store, "theme_mode", Mode::system); }
    clock.advance(50);  // must not touch the destroyed holder
    SUCCEED();
}
