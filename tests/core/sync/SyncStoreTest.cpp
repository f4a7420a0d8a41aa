/*
 * Checks how sync progress and the account binding are kept in a preferences file. The tests drive
 * the store through its own methods and look at the same keys through raw helpers, so both the
 * stored form and the values read back are covered. The fixture's preferences can be told to fail
 * reads or writes, and a second double fails removals only, to reproduce an interruption between
 * two writes. The last tests cover when adopting an account keeps the progress and when it
 * discards it.
 */
#include "core/sync/SyncStore.h"

#include "PreferencesFileTest.h"
#include "doubles/FaultyPreferencesStore.h"
#include "replication/HlcErrors.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::PreferencesFileTest;

// The order counts: presentWatermarks lists keys in this order and its result is compared with the
// whole list. The account and epoch keys are left out because clearing the watermarks must not
// touch them.
const QStringList watermarkKeys{"vellis_sync_cursor", "vellis_sync_push_cursor", "vellis_sync_pushed_hlc",
                                "vellis_sync_first_done", "vellis_sync_first_local"};

// A store whose removals fail, as when the program ends between two writes.
class CutBeforeRemoving final : public PreferencesStore {
public:
    using PreferencesStore::PreferencesStore;

protected:
    // Only removal is overridden, so a write made before it still reaches the file, just as it
    // would if the program ended at that point.
    void removeSetting(const QString&) override { throw PreferencesError(QStringLiteral("cut short")); }
};

class SyncStoreTest : public PreferencesFileTest {
protected:
    // Gives every key in watermarkKeys a value. A key added there needs one here too, or the
    // comparison with the full list fails.
    void plantWatermarks() {
        storeRaw("vellis_sync_cursor", 12);
        storeRaw("vellis_sync_push_cursor", 9);
        storeRaw("vellis_sync_pushed_hlc", "2025-03-04T10:15:30.123Z-0001-node");
        storeRaw("vellis_sync_first_done", true);
        storeRaw("vellis_sync_first_local", R"(["a"])");
    }
    void removeRaw(const QString& key) {
        // The settings object lives only for this call, and its destructor writes any pending
        // change to the file.
        QSettings settings(file, QSettings::IniFormat);
        settings.remove(key);
    }
    // Any valid value counts as present, even zero or an empty string, so a watermark that was
    // reset instead of removed would still be listed.
    QStringList presentWatermarks() const {
        QStringList present;
        for (const QString& key : watermarkKeys)
            if (storedRaw(key).isValid()) present << key;
        return present;
    }

    // Must be declared before the store, which is constructed from it.
    FaultyPreferencesStore preferences{file, log};
    SyncStore store{preferences};
};

// The cursors fall back to 0, while the clock and the id list have no value at all, which keeps
// "never recorded" distinct from an empty list.
TEST_F(SyncStoreTest, FreshDeviceStartsFromNothing) {
    EXPECT_EQ(store.lastPulledCursor(), 0);
    EXPECT_EQ(store.lastPushCursor(), 0);
    EXPECT_EQ(store.lastPushedHlc(), std::nullopt);
    EXPECT_FALSE(store.firstSyncDone());
    EXPECT_EQ(store.firstSyncLocalIds(), std::nullopt);
    EXPECT_FALSE(SyncStore::hasAccount(preferences));
}

TEST_F(SyncStoreTest, WatermarksReadBackAcrossStoresOverOneFile) {
    const Hlc clock = Hlc::parse("2025-03-04T10:15:30.123Z-001A-node-1");
    store.setLastPulledCursor(41);
    // Larger than 4,294,967,295, so a cursor squeezed through 32 bits would not read back equal.
    store.setLastPushCursor(7'000'000'000);
    store.setLastPushedHlc(clock);
    // Deliberately out of alphabetical order: the ids must come back as they were given, not
    // sorted.
    store.setFirstSyncLocalIds({"nb-2", "nb-1"});

    FaultyPreferencesStore reopened(file, log);
    SyncStore other(reopened);
    EXPECT_EQ(other.lastPulledCursor(), 41);
    EXPECT_EQ(other.lastPushCursor(), 7'000'000'000);
    EXPECT_EQ(other.lastPushedHlc(), clock);
    EXPECT_EQ(storedRaw("vellis_sync_pushed_hlc").toString(), clock.toString());
    EXPECT_EQ(storedRaw("vellis_sync_first_local").toString(), R"(["nb-2","nb-1"])");
    EXPECT_EQ(other.firstSyncLocalIds(), (QStringList{"nb-2", "nb-1"}));
}

// The order of the two writes matters. Were the ids dropped first, an interruption would leave
// neither ids nor flag, and an unfinished first sync could not be told from one that had never
// recorded its ids.
TEST_F(SyncStoreTest, CompletingTheFirstSyncWritesTheFlagBeforeDroppingTheIds) {
    store.setFirstSyncLocalIds({"nb-1"});
    store.completeFirstSync();
    EXPECT_TRUE(store.firstSyncDone());
    EXPECT_EQ(store.firstSyncLocalIds(), std::nullopt);

    // Cut short between the two writes: the ids stay behind, the first sync counts as finished.
    removeRaw("vellis_sync_first_done");
    // With the flag removed above, this restores the state just before completion, and the same
    // step then runs over a store that cannot remove.
    store.setFirstSyncLocalIds({"nb-1"});
    CutBeforeRemoving cut(file, log);
    EXPECT_THROW(SyncStore(cut).completeFirstSync(), PreferencesError);
    EXPECT_TRUE(store.firstSyncDone());
    EXPECT_EQ(store.firstSyncLocalIds(), (QStringList{"nb-1"}));
}

// A damaged value must raise an error and not pass for a fresh device's default.
TEST_F(SyncStoreTest, MalformedValuesThrow) {
    struct Case {
        const char* key;
        QVariant value;
        std::function<void(SyncStore&)> read;
    };
    // Some values are nearly right: "1.5" is a number but not a whole one, {"a":1} is valid JSON
    // but not an array, and ["a",2] is an array with one element that is not a string.
    const Case cases[] = {
        {"vellis_sync_cursor", "twelve", [](SyncStore& s) { s.lastPulledCursor(); }},
        {"vellis_sync_push_cursor", "1.5", [](SyncStore& s) { s.lastPushCursor(); }},
        {"vellis_sync_first_done", "maybe", [](SyncStore& s) { s.firstSyncDone(); }},
        {"vellis_sync_first_local", R"({"a":1})", [](SyncStore& s) { s.firstSyncLocalIds(); }},
        {"vellis_sync_first_local", R"(["a",2])", [](SyncStore& s) { s.firstSyncLocalIds(); }},
        {"vellis_sync_first_local", "not json", [](SyncStore& s) { s.firstSyncLocalIds(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        storeRaw(c.key, c.value);
        EXPECT_THROW(c.read(store), SyncStoreFormatError);
        // Leaves the next case with only its own bad value in the file.
        removeRaw(c.key);
    }
    // Kept out of the table because a bad clock raises the clock parser's own exception type, not
    // SyncStoreFormatError.
    storeRaw("vellis_sync_pushed_hlc", "yesterday");
    EXPECT_THROW(store.lastPushedHlc(), HlcFormatException);
}

TEST_F(SyncStoreTest, StoreFailuresSurface) {
    preferences.failReads = true;
    // A failed read must not be taken for a cursor of 0, which is what a device that never synced
    // reports.
    EXPECT_THROW(store.lastPulledCursor(), PreferencesError);
    // Reads work again from here, so the errors expected below come from the writes.
    preferences.failReads = false;
    preferences.failWrites = true;
    EXPECT_THROW(store.setLastPulledCursor(3), PreferencesError);
    EXPECT_THROW(SyncStore::clearWatermarks(preferences), PreferencesError);
    EXPECT_THROW(SyncStore::adoptAccount(preferences, "a@example.com", "e1"), PreferencesError);
}

// Progress and binding are separate: the watermarks go, but the device stays tied to its account
// and epoch.
TEST_F(SyncStoreTest, ClearingWatermarksKeepsTheBinding) {
    SyncStore::adoptAccount(preferences, "a@example.com", "e1");
    plantWatermarks();
    SyncStore::clearWatermarks(preferences);
    EXPECT_TRUE(presentWatermarks().isEmpty());
    EXPECT_TRUE(SyncStore::hasAccount(preferences));
    EXPECT_EQ(storedRaw("vellis_sync_account_epoch").toString(), "e1");
}

// Blanks around the address and the case of its letters must not change the binding. The digest's
// 32 bytes encode to 44 base64 characters, the last one padding.
TEST_F(SyncStoreTest, BindingIsTheBase64DigestOfTheNormalisedEmail) {
    // SHA-256 of "a@example.com" in standard base64, as computed outside this program.
    const QString expected = "CBaM2A39U0qw8QrxDxMD/gCvLUOrXBQyNg0Tf4GX4Xo=";
    EXPECT_EQ(SyncStore::accountBinding("  A@Example.COM\t"), expected);
    EXPECT_EQ(expected.size(), 44);
}

// Progress is kept only when the account matches and the epoch is equal or was never stored. An
// empty new epoch after "e1" counts as a change, and watermarks found without any bound account
// are discarded.
TEST_F(SyncStoreTest, AdoptingAnAccountClearsOnlyWhatBelongsToSomethingElse) {
    struct Case {
        const char* name;
        std::optional<QString> boundEmail;  // nothing: no account bound
        std::optional<QString> boundEpoch;  // nothing: no epoch stored
        QString email;
        QString epoch;
        bool watermarksCleared;
    };
    const Case cases[] = {
        {"same account in other case and blanks, same epoch", "a@example.com", "e1", " A@EXAMPLE.com ", "e1",
         false},
        {"same account, new epoch", "a@example.com", "e1", "a@example.com", "e2", true},
        {"same account, epoch never stored", "a@example.com", std::nullopt, "a@example.com", "e2", false},
        {"same account, epoch now empty", "a@example.com", "e1", "a@example.com", "", true},
        {"another account", "b@example.com", "e1", "a@example.com", "e1", true},
        {"no account bound", std::nullopt, std::nullopt, "a@example.com", "e1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unbound; otherwise the account adopted in the previous one would still
        // be there for the case that needs none.
        for (const char* key : {"vellis_sync_account", "vellis_sync_account_epoch"}) removeRaw(key);
        if (c.boundEmail) storeRaw("vellis_sync_account", SyncStore::accountBinding(*c.boundEmail));
        if (c.boundEpoch) storeRaw("vellis_sync_account_epoch", *c.boundEpoch);
        plantWatermarks();

        SyncStore::adoptAccount(preferences, c.email, c.epoch);

        // All or nothing: either every watermark survives or none does.
        EXPECT_EQ(presentWatermarks(), c.watermarksCleared ? QStringList() : watermarkKeys);
        // The binding and the epoch are stored even when the watermarks are kept, so the case
        // without a stored epoch ends with "e2".
        EXPECT_EQ(storedRaw("vellis_sync_account").toString(), SyncStore::accountBinding("a@example.com"));
        EXPECT_EQ(storedRaw("vellis_sync_account_epoch").toString(), c.epoch);
        EXPECT_TRUE(SyncStore::hasAccount(preferences));
    }
}

}  // namespace
}  // namespace vellis
