#include "DbTestSupport.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/KeyManager.h"
#include "core/data/database/NodeIdItem.h"
#include "doubles/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

#include <optional>

using namespace vellis;
using namespace vellis::testing;

namespace {

// A keychain whose reads and writes can fail separately, answering at once or, like the system
// keychain, some time later.
class ScriptedSecretStore final : public SecretStore {
public:
    std::optional<SecretRead> readAnswer;  // nothing: answer from the stored items
    SecretStatus writeAnswer = SecretStatus::Ok;
    QHash<QString, QString> items;
    int writes = 0;
    int answerDelayMs = 0;

    QCoro::Task<SecretRead> read(QString key) override {
        if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
        if (readAnswer) co_return SecretRead(*readAnswer);
        if (!items.contains(key)) co_return SecretRead{SecretStatus::NotFound, {}, {}};
        co_return SecretRead{SecretStatus::Ok, items.value(key), {}};
    }
    QCoro::Task<SecretStatus> write(QString key, QString value) override {
        ++writes;
        if (answerDelayMs > 0) co_await suspendFor(answerDelayMs);
        if (writeAnswer == SecretStatus::Ok) items.insert(key, value);
        co_return writeAnswer;
    }
    QCoro::Task<SecretStatus> remove(QString key) override {
        co_return items.remove(key) > 0 ? SecretStatus::Ok : SecretStatus::NotFound;
    }
};

const QRegularExpression kHexKey(QStringLiteral("\\A[0-9a-f]{64}\\z"));

}  // namespace

TEST(KeyManager, MakesAndStoresAHexKeyWhenTheItemIsMissingOrEmptyAndKeepsItAfterwards) {
    for (const std::optional<QString>& stored :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        SCOPED_TRACE(stored ? "empty item" : "missing item");
        InMemorySecretStore store;
        if (stored) runTask(store.write(KeyManager::kKeyItem, *stored));
        KeyManager keys(store);
        const QString key = runTask(keys.getOrCreateKey());
        EXPECT_TRUE(kHexKey.match(key).hasMatch()) << key.toStdString();
        EXPECT_EQ(runTask(store.read(KeyManager::kKeyItem)).value, key);
        EXPECT_EQ(runTask(keys.getOrCreateKey()), key);
    }
    InMemorySecretStore a, b;
    EXPECT_NE(runTask(KeyManager(a).getOrCreateKey()), runTask(KeyManager(b).getOrCreateKey()));
}

TEST(KeyManager, ReturnsAStoredKeyUnchanged) {
    InMemorySecretStore store;
    runTask(store.write(KeyManager::kKeyItem, kTestKey));
    EXPECT_EQ(runTask(KeyManager(store).getOrCreateKey()), kTestKey);
}

// A keychain that cannot be asked must never look like an empty one: a new key or node id would
// lock the existing library out or fork this device's identity.
TEST(KeychainItems, AReadErrorFailsWithoutWritingAnything) {
    ScriptedSecretStore store;
    store.readAnswer = SecretRead{SecretStatus::Error, {}, QStringLiteral("keychain locked")};
    EXPECT_THROW(runTask(KeyManager(store).getOrCreateKey()), KeychainError);
    EXPECT_THROW(runTask(NodeIdItem::readOrCreate(store)), KeychainError);
    EXPECT_EQ(store.writes, 0);

    InMemorySecretStore failing;
    failing.setFailure(QStringLiteral("no keychain"));
    EXPECT_THROW(runTask(KeyManager(failing).getOrCreateKey()), KeychainError);
    failing.clearFailure();
    EXPECT_FALSE(failing.contains(KeyManager::kKeyItem));
}

TEST(KeychainItems, AFailedWriteIsAnErrorRatherThanAnUnkeptSecret) {
    ScriptedSecretStore store;
    store.writeAnswer = SecretStatus::Error;
    EXPECT_THROW(runTask(KeyManager(store).getOrCreateKey()), KeychainError);
    EXPECT_THROW(runTask(NodeIdItem::readOrCreate(store)), KeychainError);
}

TEST(KeychainItems, ALaterAnsweringKeychainKeepsNewItemsAndReportsFailedWrites) {
    for (const SecretStatus written : {SecretStatus::Ok, SecretStatus::Error}) {
        SCOPED_TRACE(written == SecretStatus::Ok ? "write kept" : "write failed");
        ScriptedSecretStore store;
        store.answerDelayMs = 20;
        store.writeAnswer = written;
        if (written == SecretStatus::Ok) {
            const QString key = runTask(KeyManager(store).getOrCreateKey());
            EXPECT_TRUE(kHexKey.match(key).hasMatch()) << key.toStdString();
            EXPECT_EQ(store.items.value(KeyManager::kKeyItem), key);
            const QString nodeId = runTask(NodeIdItem::readOrCreate(store));
            EXPECT_FALSE(QUuid(nodeId).isNull());
            EXPECT_EQ(store.items.value(NodeIdItem::kNodeIdItem), nodeId);
        } else {
            EXPECT_THROW(runTask(KeyManager(store).getOrCreateKey()), KeychainError);
            EXPECT_THROW(runTask(NodeIdItem::readOrCreate(store)), KeychainError);
            EXPECT_TRUE(store.items.isEmpty());
        }
        EXPECT_EQ(store.writes, 2);
    }
}

TEST(NodeIdItem, MakesAVersionFourUuidOnceAndReadsItBack) {
    InMemorySecretStore store;
    const QString nodeId = runTask(NodeIdItem::readOrCreate(store));
    const QUuid uuid(nodeId);
    EXPECT_FALSE(uuid.isNull());
    EXPECT_EQ(uuid.version(), QUuid::Random);
    EXPECT_EQ(nodeId, uuid.toString(QUuid::WithoutBraces));
    EXPECT_EQ(runTask(store.read(NodeIdItem::kNodeIdItem)).value, nodeId);
    EXPECT_EQ(runTask(NodeIdItem::readOrCreate(store)), nodeId);
}
