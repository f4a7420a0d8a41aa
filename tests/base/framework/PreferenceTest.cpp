#include "PreferencesFileTest.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/Preference.h"
#include "doubles/FaultyPreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;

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
    FaultyPreferencesStore store{file, log};
};

}  // namespace

// What the first frame shows is the stored value; nothing arrives later to replace it.
TEST_F(PreferenceTest, StartsWithTheStoredValueOrTheDefaultForAMissingOrMisshapenOne) {
    storeRaw("theme_mode", "dark");
    storeRaw("other_mode", "sepia");
    storeRaw("text_scale", "large");
    storeRaw("summaries", "maybe");
    storeRaw("segment_seconds", "30");
    storeRaw("cutoff_ms", "1741083330000");
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    Preference<Mode> other(store, "other_mode", Mode::light);
    Preference<double> scale(store, "text_scale", 1.0);
    Preference<bool> summaries(store, "summaries", true);
    Preference<int> segment(store, "segment_seconds", 25);
    Preference<qint64> cutoff(store, "cutoff_ms", 0);
    Preference<QString> absent(store, "missing_key", "fallback");
    QSignalSpy changed(&mode, &StateNotifier::changed);

    EXPECT_EQ(mode.state(), Mode::dark);
    EXPECT_EQ(other.state(), Mode::light);
    EXPECT_EQ(scale.state(), 1.0);
    EXPECT_EQ(summaries.state(), true);
    EXPECT_EQ(segment.state(), 30);
    EXPECT_EQ(cutoff.state(), 1'741'083'330'000);
    EXPECT_EQ(absent.state(), "fallback");

    vellis::testing::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(logged("preferences.failed").isEmpty());
}

TEST_F(PreferenceTest, SetShowsTheValueAndHasStoredItWhenItReturns) {
    storeRaw("theme_mode", "dark");
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    Preference<double> scale(store, "text_scale", 1.0);
    Preference<bool> flag(store, "cloud_processing", false);
    Preference<QString> prompt(store, "prompt", "");
    mode.set(Mode::light);
    scale.set(1.15);
    flag.set(true);
    prompt.set("Summarise — briefly…");

    EXPECT_EQ(mode.state(), Mode::light);
    EXPECT_EQ(storedRaw("theme_mode").toString(), "light");  // stored by name
    Preference<Mode> modeAgain(store, "theme_mode", Mode::system);
    Preference<double> scaleAgain(store, "text_scale", 1.0);
    Preference<bool> flagAgain(store, "cloud_processing", false);
    Preference<QString> promptAgain(store, "prompt", "");
    EXPECT_EQ(modeAgain.state(), Mode::light);
    EXPECT_EQ(scaleAgain.state(), 1.15);
    EXPECT_TRUE(flagAgain.state());
    EXPECT_EQ(promptAgain.state(), "Summarise — briefly…");

    // What the user set stays, whatever the file holds later.
    storeRaw("theme_mode", "dark");
    vellis::testing::processEvents();
    EXPECT_EQ(mode.state(), Mode::light);
}

TEST_F(PreferenceTest, ReadAndWriteFailuresAreIgnoredAndOnlyTheFirstIsLogged) {
    storeRaw("theme_mode", "dark");
    store.failReads = true;
    store.failWrites = true;
    Preference<Mode> mode(store, "theme_mode", Mode::system);
    EXPECT_EQ(mode.state(), Mode::system);

    mode.set(Mode::light);
    EXPECT_EQ(mode.state(), Mode::light);  // the new value stays in memory for the run
    EXPECT_EQ(storedRaw("theme_mode").toString(), "dark");
    EXPECT_FALSE(store.write("theme_mode", "light"));
    EXPECT_FALSE(store.remove("theme_mode"));

    const QStringList lines = logged("preferences.failed");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith("PreferencesError: could not read \"theme_mode\": access error"))
        << lines.front().toStdString();

    // Only the checked read tells the failure apart from an absent key.
    EXPECT_TRUE(store.readChecked("theme_mode").failed);
    EXPECT_FALSE(store.read("theme_mode"));

    store.failReads = false;
    EXPECT_EQ(store.readValue<QString>("theme_mode", ""), "dark");
    EXPECT_FALSE(store.readChecked("absent").failed);
    EXPECT_FALSE(store.readChecked("absent").value);
}

// The same through QSettings itself, on settings files that cannot be opened.
TEST_F(PreferenceTest, AnUnusableSettingsFileReadsAsEmptyRefusesWritesAndIsLoggedOnce) {
    const struct {
        const char* name;
        QString path;
        bool readFails;
    } cases[] = {
        {"a folder where the file should be", folder.file("folder.ini"), true},
        {"a file where its folder should be", folder.file("blocker/preferences.ini"), false},
    };
    ASSERT_TRUE(QDir().mkpath(folder.file("folder.ini")));
    QFile blocker(folder.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vellis::testing::TempFolder logFolder;
        EventLog caseLog{clock};
        vellis::testing::runTask(caseLog.init(logFolder.path()));
        PreferencesStore broken(c.path, caseLog);

        EXPECT_EQ(broken.readValue<QString>("theme_mode", "dark"), "dark");
        Preference<double> scale(broken, "text_scale", 1.0);
        scale.set(1.2);
        EXPECT_EQ(scale.state(), 1.2);
        EXPECT_FALSE(broken.write("text_scale", 1.3));
        EXPECT_EQ(broken.read("text_scale"), std::nullopt);

        caseLog.waitForWrites();
        const QString text =
            QString::fromUtf8(vellis::testing::readFileBytes(logFolder.file(EventLog::currentFileName)));
        EXPECT_EQ(text.count(" preferences.failed "), 1) << text.toStdString();
        EXPECT_TRUE(
            text.contains(c.readFails ? "could not read \"theme_mode\"" : "could not write \"text_scale\""))
            << text.toStdString();
    }
}
