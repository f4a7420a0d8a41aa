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

constexpr const char* modeNames[] = {"system", "light", "dark"};

// Rows of every kind, as a new setting of no controller of its own would have them.
constexpr PreferenceRow modeRow{.key = "theme_mode",
                                .kind = PreferenceKind::name,
                                .owner = PreferenceOwner::preference,
                                .fallback = "system",
                                .names = modeNames};
constexpr PreferenceRow otherModeRow{.key = "other_mode",
                                     .kind = PreferenceKind::name,
                                     .owner = PreferenceOwner::preference,
                                     .fallback = "light",
                                     .names = modeNames};
constexpr PreferenceRow scaleRow{
    .key = "text_scale", .kind = PreferenceKind::real, .owner = PreferenceOwner::preference, .fallback = 1.0};
constexpr PreferenceRow summariesRow{
    .key = "summaries", .kind = PreferenceKind::flag, .owner = PreferenceOwner::preference, .fallback = true};
constexpr PreferenceRow flagRow{.key = "cloud_processing",
                                .kind = PreferenceKind::flag,
                                .owner = PreferenceOwner::preference,
                                .fallback = false};
constexpr PreferenceRow segmentRow{.key = "segment_seconds",
                                   .kind = PreferenceKind::integer,
                                   .owner = PreferenceOwner::preference,
                                   .fallback = 25,
                                   .range = PreferenceRange{20, 45}};
constexpr PreferenceRow cutoffRow{
    .key = "cutoff_ms", .kind = PreferenceKind::integer, .owner = PreferenceOwner::preference, .fallback = 0};
constexpr PreferenceRow promptRow{
    .key = "prompt", .kind = PreferenceKind::text, .owner = PreferenceOwner::preference, .fallback = ""};
constexpr PreferenceRow absentRow{.key = "missing_key",
                                  .kind = PreferenceKind::text,
                                  .owner = PreferenceOwner::preference,
                                  .fallback = "fallback"};

class PreferenceTest : public vellis::testing::PreferencesFileTest {
protected:
    std::shared_ptr<FaultyPreferencesStore> store = std::make_shared<FaultyPreferencesStore>(file, log);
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
    Preference mode(store, modeRow);
    Preference other(store, otherModeRow);
    Preference scale(store, scaleRow);
    Preference summaries(store, summariesRow);
    Preference segment(store, segmentRow);
    Preference cutoff(store, cutoffRow);
    Preference absent(store, absentRow);
    QSignalSpy changed(&mode, &StateNotifier::changed);

    EXPECT_EQ(mode.state().toString(), "dark");
    EXPECT_EQ(other.state().toString(), "light");
    EXPECT_EQ(scale.state().toDouble(), 1.0);
    EXPECT_EQ(summaries.state().toBool(), true);
    EXPECT_EQ(segment.state().toInt(), 30);
    EXPECT_EQ(cutoff.state().toLongLong(), 1'741'083'330'000);
    EXPECT_EQ(absent.state().toString(), "fallback");

    vellis::testing::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(logged("preferences.failed").isEmpty());
}

TEST_F(PreferenceTest, SetShowsTheValueAndHasStoredItWhenItReturns) {
    storeRaw("theme_mode", "dark");
    Preference mode(store, modeRow);
    Preference scale(store, scaleRow);
    Preference flag(store, flagRow);
    Preference prompt(store, promptRow);
    mode.set("light");
    scale.set(1.15);
    flag.set(true);
    prompt.set(QString::fromUtf8("Summarise — briefly…"));

    EXPECT_EQ(mode.state().toString(), "light");
    EXPECT_EQ(storedRaw("theme_mode").toString(), "light");  // stored by name
    Preference modeAgain(store, modeRow);
    Preference scaleAgain(store, scaleRow);
    Preference flagAgain(store, flagRow);
    Preference promptAgain(store, promptRow);
    EXPECT_EQ(modeAgain.state().toString(), "light");
    EXPECT_EQ(scaleAgain.state().toDouble(), 1.15);
    EXPECT_TRUE(flagAgain.state().toBool());
    EXPECT_EQ(promptAgain.state().toString(), QString::fromUtf8("Summarise — briefly…"));

    // What the user set stays, whatever the file holds later.
    storeRaw("theme_mode", "dark");
    vellis::testing::processEvents();
    EXPECT_EQ(mode.state().toString(), "light");
}

TEST_F(PreferenceTest, ReadAndWriteFailuresAreIgnoredAndOnlyTheFirstIsLogged) {
    storeRaw("theme_mode", "dark");
    store->failReads = true;
    store->failWrites = true;
    Preference mode(store, modeRow);
    EXPECT_EQ(mode.state().toString(), "system");

    mode.set("light");
    EXPECT_EQ(mode.state().toString(), "light");  // the new value stays in memory for the run
    EXPECT_EQ(storedRaw("theme_mode").toString(), "dark");
    EXPECT_FALSE(store->write("theme_mode", "light"));
    EXPECT_FALSE(store->remove("theme_mode"));

    const QStringList lines = logged("preferences.failed");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith("PreferencesError: could not read \"theme_mode\": access error"))
        << lines.front().toStdString();

    // Only the checked read tells the failure apart from an absent key.
    EXPECT_TRUE(store->readChecked("theme_mode").failed);
    EXPECT_FALSE(store->read("theme_mode"));

    store->failReads = false;
    EXPECT_EQ(store->readValue<QString>("theme_mode", ""), "dark");
    EXPECT_FALSE(store->readChecked("absent").failed);
    EXPECT_FALSE(store->readChecked("absent").value);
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
        const auto broken = std::make_shared<PreferencesStore>(c.path, caseLog);

        EXPECT_EQ(broken->readValue<QString>("theme_mode", "dark"), "dark");
        Preference scale(broken, scaleRow);
        scale.set(1.2);
        EXPECT_EQ(scale.state().toDouble(), 1.2);
        EXPECT_FALSE(broken->write("text_scale", 1.3));
        EXPECT_EQ(broken->read("text_scale"), std::nullopt);

        caseLog.waitForWrites();
        const QString text =
            QString::fromUtf8(vellis::testing::readFileBytes(logFolder.file(EventLog::currentFileName)));
        EXPECT_EQ(text.count(" preferences.failed "), 1) << text.toStdString();
        EXPECT_TRUE(
            text.contains(c.readFails ? "could not read \"theme_mode\"" : "could not write \"text_scale\""))
            << text.toStdString();
    }
}

// A value set from a page or a pulled blob is held in the row's form, like a stored one.
TEST_F(PreferenceTest, SetClampsIntoTheRangeAndIgnoresANameTheRowDoesNotKnow) {
    Preference segment(store, segmentRow);
    segment.set(60);
    EXPECT_EQ(segment.state().toInt(), 45);
    EXPECT_EQ(storedRaw("segment_seconds").toInt(), 45);
    segment.set(3);
    EXPECT_EQ(segment.state().toInt(), 20);
    EXPECT_EQ(storedRaw("segment_seconds").toInt(), 20);

    Preference mode(store, modeRow);
    QSignalSpy changed(&mode, &StateNotifier::changed);
    mode.set("sepia");
    EXPECT_EQ(mode.state().toString(), "system");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(storedRaw("theme_mode").isValid());
}

// One holder per row for the whole run, so a page and settings sync see the same value.
TEST_F(PreferenceTest, TheEntryOfARowIsOneHolderStartingWithTheStoredValue) {
    storeRaw("segment_seconds", 33);
    ProviderContainer container;
    container.overrideWith<PreferencesStore>(preferencesStoreProvider, store);
    const auto segment = container.read(preferenceProvider, PreferenceKey{&segmentRow});
    EXPECT_EQ(segment->state().toInt(), 33);
    segment->set(40);
    EXPECT_EQ(container.read(preferenceProvider, PreferenceKey{&segmentRow}), segment);
    EXPECT_EQ(container.read(preferenceProvider, PreferenceKey{&cutoffRow})->state().toLongLong(), 0);
    EXPECT_EQ(storedRaw("segment_seconds").toInt(), 40);
}
