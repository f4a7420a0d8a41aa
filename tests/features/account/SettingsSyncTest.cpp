// Settings sync between devices of one account: each device with its own container, preferences
// file and keychain, against the loopback service, with push timers on a manual clock.
#include "PrivateAppDataFolder.h"
#include "base/framework/Preference.h"
#include "core/pipeline/models/ModelCatalogue.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "core/sync/settings/SettingsBlob.h"
#include "features/account/SyncedDevice.h"
#include "features/account/settingssync/AppSyncedSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using namespace vellis::testing;

class SettingsSyncTest : public ::testing::Test {
protected:
    SettingsSyncTest() {
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
    }

    static constexpr const char* email = "ann@example.com";
    static constexpr const char* password = "correct horse";

    void signUp(SyncedDevice& device) {
        runTask(device.account().startEmailVerification(email));
        runTask(device.account().signUp(email, password, AccountBook::emailCode));
    }
    void signIn(SyncedDevice& device) { runTask(device.account().signIn(email, password)); }

    qsizetype puts() const { return service.requestsTo("PUT", "/account/settings").size(); }
    qsizetype gets() const { return service.requestsTo("GET", "/account/settings").size(); }
    bool waitForPuts(qsizetype count) {
        return QTest::qWaitFor([&] { return puts() >= count; }, 5000);
    }
    // Lets the requests a step would make arrive, when it makes any.
    void settle() {
        (void)QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
        QTest::qWait(30);
    }

    // The plaintext of the blob the service holds, opened with the device's data key.
    QByteArray storedPlaintext(SyncedDevice& device) {
        const QString stored = service.accounts().account(email)->settings.value_or(QString());
        const SecretBytes opened =
            SyncCrypto::decrypt(QByteArray::fromBase64(stored.toLatin1()),
                                SyncCrypto::deriveSettingsKey(*device.account().dek()));
        return QByteArray(reinterpret_cast<const char*>(opened.data()), qsizetype(opened.size()));
    }
    // A blob sealed as a device of the account would seal it.
    static QString sealed(SyncedDevice& device, const QByteArray& plaintext) {
        return QString::fromLatin1(
            SyncCrypto::encrypt(SyncCrypto::deriveSettingsKey(*device.account().dek()), plaintext)
                .toBase64());
    }

    PrivateAppDataFolder appData;
    ManualClock clock;
    LoopbackAccountService service;
};

TEST_F(SettingsSyncTest, TheFirstDeviceUploadsItsStoredSettingsAndASecondTakesThemOver) {
    SyncedDevice a(service, clock);
    // This device's own choices, stored before the run.
    a.preferences->write("theme_mode", "light");
    a.preferences->write("text_scale", 1.2);
    a.preferences->write(prefs::captureAsrModel.key, "small");
    a.preferences->write(prefs::captureSegmentSeconds.key, 30);
    a.preferences->write(prefs::captureMaxRecordingSeconds.key, 3600);
    a.preferences->write(prefs::captureDefaultStyle.key, "prose");
    a.preferences->write(prefs::captureGenerateSummaries.key, false);
    a.preferences->write(prefs::captureCloudProcessing.key, true);
    a.preferences->write(prefs::captureCloudAsrMode.key, "accuracy");
    a.preferences->write(prefs::promptSummary.key, "Three points, no more.");
    a.start();

    signUp(a);
    ASSERT_TRUE(waitForPuts(1));
    settle();
    EXPECT_EQ(gets(), 1);
    EXPECT_EQ(QString::fromUtf8(storedPlaintext(a)),
              QString::fromUtf8(
                  R"({"v":2,"theme":"light","textScale":1.2,"asrModel":"small","segmentSeconds":30,)"
                  R"("maxRecordingSeconds":3600,"defaultStyle":"prose","keepSourceAudio":true,)"
                  R"("generateSummaries":false,"cloudProcessingEnabled":true,"cloudAsrMode":"accuracy",)"
                  R"("detectSpeakers":false,"promptOutline":null,"promptProse":null,)"
                  R"("promptSummary":"Three points, no more."})"));

    // Three changes within 2 s send one push, 2 s after the last.
    const qsizetype before = puts();
    a.theme().set(ThemeMode::dark);
    clock.advance(900);
    a.theme().set(ThemeMode::system);
    clock.advance(900);
    a.theme().set(ThemeMode::dark);
    clock.advance(1999);
    settle();
    EXPECT_EQ(puts(), before);
    clock.advance(1);
    ASSERT_TRUE(waitForPuts(before + 1));
    settle();
    EXPECT_EQ(puts(), before + 1);
    EXPECT_TRUE(storedPlaintext(a).startsWith(R"({"v":2,"theme":"dark",)"));

    // The second device changes its theme while signed out: nothing is sent, and the sign-in's
    // pull puts the account's values over it.
    SyncedDevice b(service, clock);
    b.start();
    b.theme().set(ThemeMode::light);
    clock.advance(5000);
    settle();
    EXPECT_EQ(puts(), before + 1);

    service.clearRequests();
    signIn(b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.sync->pulled(); }, 5000));
    EXPECT_EQ(b.theme().state(), ThemeMode::dark);
    EXPECT_DOUBLE_EQ(b.textScale().state(), 1.2);
    const CaptureSettings taken = b.capture().state();
    EXPECT_EQ(taken.segmentSeconds, 30);
    EXPECT_EQ(taken.maxRecordingSeconds, 3600);
    EXPECT_EQ(taken.defaultStyle, NoteStyle::prose);
    EXPECT_FALSE(taken.generateSummaries);
    EXPECT_TRUE(taken.cloudProcessingEnabled);
    EXPECT_EQ(taken.cloudAsrMode, CloudAsrMode::accuracy);
    EXPECT_EQ(b.prompts().state().promptSummary, "Three points, no more.");
    // "small" is not downloaded here: the device keeps its own speech model.
    EXPECT_EQ(taken.asrModel, AsrModel::base);
    // What the pull applied is not pushed back.
    clock.advance(5000);
    settle();
    EXPECT_EQ(puts(), 0);
}

TEST_F(SettingsSyncTest, ASyncedSpeechModelIsTakenOnlyWhenItsFileIsOnTheDevice) {
    SyncedDevice a(service, clock);
    a.preferences->write(prefs::captureAsrModel.key, "small");
    a.start();
    signUp(a);
    ASSERT_TRUE(waitForPuts(1));
    settle();

    installModelFile(speechModelPath(asrModelName(AsrModel::small)));
    SyncedDevice b(service, clock);
    b.start();
    signIn(b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.sync->pulled(); }, 5000));
    EXPECT_EQ(b.capture().state().asrModel, AsrModel::small);
}

TEST_F(SettingsSyncTest, ABlobThatCannotBeAppliedChangesNothingAndBlocksPushesUntilAPullSucceeds) {
    SecretBytes dataKey;
    {
        SyncedDevice first(service, clock);
        first.start();
        signUp(first);
        settle();
        dataKey = *first.account().dek();
    }
    const auto sealedWith = [](const SecretBytes& key, const QByteArray& plaintext) {
        return QString::fromLatin1(SyncCrypto::encrypt(key, plaintext).toBase64());
    };
    const SecretBytes settingsKey = SyncCrypto::deriveSettingsKey(dataKey);
    struct Case {
        const char* name;
        QString blob;
    };
    const Case cases[] = {
        {"not base64", QStringLiteral("not base64 at all!")},
        {"sealed with another key", sealedWith(SyncCrypto::randomKey(), R"({"v":2,"theme":"light"})")},
        {"not a JSON object", sealedWith(settingsKey, "[1,2]")},
        {"not UTF-8", sealedWith(settingsKey, "{\"theme\":\"light\",\"textScale\":\"\xff\"}")},
        {"a theme that is a number",
         sealedWith(settingsKey, R"({"v":2,"theme":3,"textScale":1.3,"segmentSeconds":40})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncedDevice device(service, clock);
        device.start();
        // The sign-in's pull and the pull before the next push both get the blob.
        service.clearRequests();
        service.scriptNext("GET", "/account/settings",
                           ServiceAnswer::json(200, R"({"settings":")" + c.blob.toUtf8() + R"("})"), 2);
        signIn(device);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gets() == 1; }, 5000));
        settle();
        EXPECT_FALSE(device.sync->pulled());
        EXPECT_EQ(device.theme().state(), ThemeModeController::fallback);
        EXPECT_DOUBLE_EQ(device.textScale().state(), 1.0);
        EXPECT_EQ(device.capture().state().segmentSeconds, 20);

        // A local change pulls first and, the blob still unreadable, pushes nothing over it.
        device.theme().set(ThemeMode::light);
        clock.advance(SettingsSync::pushDelayMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gets() == 2; }, 5000));
        settle();
        EXPECT_EQ(puts(), 0);
        EXPECT_FALSE(device.sync->pulled());
        service.clearScripts();
    }
}

TEST_F(SettingsSyncTest, ChangesThroughEntriesBuiltAfterTheStartArePushedToo) {
    SyncedDevice a(service, clock);
    a.start();
    signUp(a);
    ASSERT_TRUE(waitForPuts(1));
    settle();

    // Rebuilt entries: the prompts (as after a change of language model) and the theme (as when
    // start-up replaces it). A rebuild that changes no value sends nothing.
    a.container.invalidate(promptSettingsProvider);
    a.container.overrideWith(themeModeProvider, std::make_shared<ThemeModeController>(a.preferences));
    processEvents();
    clock.advance(SettingsSync::pushDelayMs);
    settle();
    EXPECT_EQ(puts(), 1);

    a.prompts().set(PromptKind::outline, "Bullets only.");
    clock.advance(SettingsSync::pushDelayMs);
    ASSERT_TRUE(waitForPuts(2));
    a.theme().set(ThemeMode::light);
    clock.advance(SettingsSync::pushDelayMs);
    ASSERT_TRUE(waitForPuts(3));
    settle();
    const QByteArray stored = storedPlaintext(a);
    EXPECT_TRUE(stored.contains(R"("theme":"light")")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(R"("promptOutline":"Bullets only.")")) << stored.toStdString();
}

// A synced preference of no controller of its own is its row alone: the adapter reads it from the
// row's entry, sets it through that entry and hears its changes.
TEST(AppSyncedSettingsTest, ARowOfNoControllerIsReadSetAndHeardThroughItsEntry) {
    static constexpr PreferenceRow sortByPitch{.key = "sort_by_pitch",
                                               .kind = PreferenceKind::flag,
                                               .owner = PreferenceOwner::preference,
                                               .fallback = false,
                                               .syncKey = "sortByPitch",
                                               .sync = SyncRule::inOrder};
    const PreferenceRow* const table[] = {&prefs::themeMode, &sortByPitch};
    TempFolder folder;
    const auto store = std::make_shared<PreferencesStore>(folder.file("preferences.ini"));
    store->set(sortByPitch, true);
    ProviderContainer container;
    container.overrideWith<PreferencesStore>(preferencesStoreProvider, store);

    AppSyncedSettings settings(container, table);
    QSignalSpy changed(&settings, &SyncedSettingsPort::changed);
    EXPECT_EQ(settingsBlobText(settings, table), R"({"v":2,"theme":"dark","sortByPitch":true})");

    applySettingsBlob(nlohmann::ordered_json::parse(R"({"sortByPitch":false})"), settings, table);
    const auto entry = container.read(preferenceProvider, PreferenceKey{&sortByPitch});
    EXPECT_EQ(entry->state(), false);
    EXPECT_EQ(store->value(sortByPitch), false);
    EXPECT_EQ(changed.count(), 1);

    entry->set(true);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(settings.current(sortByPitch), true);
}

}  // namespace
}  // namespace vellis
