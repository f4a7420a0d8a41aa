/*
 * Checks that stores for secrets keep a missing item apart from a failed access. The in-memory
 * store is taken through its life with a failure switched on and off, and the keychain store is
 * checked at three levels: the translation of library errors, calls without a keychain service,
 * and a full round trip in a real keyring. The last two depend on the environment and skip
 * themselves where it does not suit.
 */
#include "TestSupport.h"
#include "doubles/InMemorySecretStore.h"
#include "platform/secrets/KeychainSecretStore.h"

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::runTask;

TEST(InMemorySecretStore, KeepsItemsAndTellsMissingFromFailing) {
    InMemorySecretStore store;
    EXPECT_EQ(runTask(store.read("vellis_db_key_v1")).status, SecretStatus::NotFound);

    EXPECT_EQ(runTask(store.write("vellis_db_key_v1", "k1")), SecretStatus::Ok);
    const SecretRead found = runTask(store.read("vellis_db_key_v1"));
    EXPECT_EQ(found.status, SecretStatus::Ok);
    EXPECT_EQ(found.value, "k1");

    // From here until clearFailure every read, write and remove fails with this text, while
    // contains still tells what is really held.
    store.setFailure("keychain locked");
    const SecretRead failed = runTask(store.read("vellis_db_key_v1"));
    EXPECT_EQ(failed.status, SecretStatus::Error);
    EXPECT_EQ(failed.error, "keychain locked");
    EXPECT_TRUE(failed.value.isEmpty());
    EXPECT_EQ(runTask(store.write("vellis_node_id", "n")), SecretStatus::Error);
    EXPECT_EQ(runTask(store.remove("vellis_db_key_v1")), SecretStatus::Error);
    // The failed calls changed nothing: the item survived the remove and the new one was not
    // stored.
    EXPECT_TRUE(store.contains("vellis_db_key_v1"));
    EXPECT_FALSE(store.contains("vellis_node_id"));

    store.clearFailure();
    EXPECT_EQ(runTask(store.remove("vellis_db_key_v1")), SecretStatus::Ok);
    // Removing an item that is already gone is reported as NotFound, not as Ok.
    EXPECT_EQ(runTask(store.remove("vellis_db_key_v1")), SecretStatus::NotFound);
    EXPECT_EQ(runTask(store.read("vellis_db_key_v1")).status, SecretStatus::NotFound);
}

TEST(KeychainSecretStore, OnlyAMissingEntryReadsAsNotFound) {
    const std::pair<QKeychain::Error, SecretStatus> cases[] = {
        {QKeychain::NoError, SecretStatus::Ok},
        {QKeychain::EntryNotFound, SecretStatus::NotFound},
        {QKeychain::CouldNotDeleteEntry, SecretStatus::Error},
        {QKeychain::AccessDeniedByUser, SecretStatus::Error},
        {QKeychain::AccessDenied, SecretStatus::Error},
        {QKeychain::NoBackendAvailable, SecretStatus::Error},
        {QKeychain::NotImplemented, SecretStatus::Error},
        {QKeychain::OtherError, SecretStatus::Error},
    };
    // A locked or refused keychain must not look like an empty one, so all errors but
    // EntryNotFound map to Error.
    for (const auto& [error, expected] : cases) EXPECT_EQ(secretStatusFor(error), expected) << int(error);
}

// Without a session bus there is no Secret Service: the store must say so, not claim the item is
// missing (and it must not fall back to a plain file).
TEST(KeychainSecretStore, WithoutAKeychainServiceEveryCallIsAnError) {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is present; this checks the no-keychain case";
    KeychainSecretStore store;
    const SecretRead read = runTask(store.read("vellis_test_item"));
    EXPECT_EQ(read.status, SecretStatus::Error);
    EXPECT_FALSE(read.error.isEmpty());
    EXPECT_EQ(runTask(store.write("vellis_test_item", "secret")), SecretStatus::Error);
    EXPECT_EQ(runTask(store.remove("vellis_test_item")), SecretStatus::Error);
}

// Needs a running Secret Service, e.g.
//   dbus-run-session -- sh -c 'echo pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null;
//                              VELLIS_KEYCHAIN_TESTS=1 build/tests/test_platform'
TEST(KeychainSecretStore, RoundTripsThroughASessionKeyring) {
    // Only on request, because this test writes to and deletes from whatever keyring the session
    // offers.
    if (qgetenv("VELLIS_KEYCHAIN_TESTS") != "1")
        GTEST_SKIP() << "set VELLIS_KEYCHAIN_TESTS=1 inside a keyring session";
    KeychainSecretStore store;
    const QString key = "vellis_test_round_trip";
    // Clears what an interrupted earlier run may have left, which would break the NotFound check
    // below. The result is ignored because a missing item is just as good.
    runTask(store.remove(key));
    EXPECT_EQ(runTask(store.read(key)).status, SecretStatus::NotFound);
    EXPECT_EQ(runTask(store.write(key, "s3cret")), SecretStatus::Ok);
    const SecretRead read = runTask(store.read(key));
    EXPECT_EQ(read.status, SecretStatus::Ok);
    EXPECT_EQ(read.value, "s3cret");
    EXPECT_EQ(runTask(store.remove(key)), SecretStatus::Ok);
    EXPECT_EQ(runTask(store.read(key)).status, SecretStatus::NotFound);
}
