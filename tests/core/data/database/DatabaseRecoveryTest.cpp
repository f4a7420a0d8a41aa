#include "DbTestSupport.h"
#include "ManualClock.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/DatabaseRecovery.h"
#include "core/data/database/KeyManager.h"
#include "core/data/database/NodeIdItem.h"
#include "core/data/database/NoteSchema.h"
#include "doubles/InMemorySecretStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace vellis;
using namespace vellis::testing;

namespace {

const QString kOtherKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
constexpr qint64 kStamp = 1'712'345'678'901;
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A database made with one key, holding one notebook, closed cleanly.
void makeDatabase(const QString& path, const QString& key) {
    auto db = openDatabase(path, key);
    runTask(db->run([](SqlCrdt& crdt) {
        crdt.execute(
            "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1000, 1)");
    }));
    runTask(db->close());
}

DatabaseRecovery::Opened openWithRecovery(const QString& path, const QString& key, const Clock& clock) {
    return runTask(DatabaseRecovery::openDbWithRecovery(key, kTestNode, path, clock));
}

// A file keyed the way earlier builds keyed it: the key as a passphrase.
void makePassphraseDatabase(const QString& path, const QString& key) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    SqliteStatement::execute(db, "PRAGMA key = '" + key + "'");
    SqliteStatement::execute(db, "CREATE TABLE t (x)");
    SqliteStatement::execute(db,
                             "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200) "
                             "INSERT INTO t SELECT randomblob(100) FROM c");
    sqlite3_close_v2(db);
}

void flipByte(const QString& path, qint64 offset) {
    QByteArray bytes = readFileBytes(path);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = char(bytes[offset] ^ 0xff);
    writeFileBytes(path, bytes);
}

}  // namespace

TEST(DatabaseRecovery, RecognisesOnlyTheThreeSignsOfAnUnreadableFile) {
    struct Case {
        const char* text;
        bool unreadable;
    };
    const Case cases[] = {
        {"file is not a database (code 26)", true},
        {"something failed (code 26)", true},
        {"file is not a database", true},
        {"DatabaseException(sqlite_error: 26, ...)", true},
        {"SQLITE_ERROR: 26", false},
        {"File is not a database", false},
        {"(code 260)", false},
        {"database is locked (code 5)", false},
        {"disk I/O error (code 10)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatabaseRecovery::isUnreadableError(QString::fromUtf8(c.text)), c.unreadable) << c.text;
    }
}

TEST(DatabaseRecovery, FirstRunMakesKeyNodeIdAndFileAndTheNextRunReadsThem) {
    TempFolder folder;
    const QString path = folder.file("support/vellis.db");
    InMemorySecretStore store;
    auto startUp = [&] {
        const QString key = runTask(KeyManager(store).getOrCreateKey());
        const QString nodeId = runTask(NodeIdItem::readOrCreate(store));
        DatabaseRecovery::Opened opened = runTask(DatabaseRecovery::openDbWithRecovery(key, nodeId, path));
        EXPECT_EQ(opened.setAside, std::nullopt);
        return std::move(opened.db);
    };
    {
        auto db = startUp();
        EXPECT_TRUE(store.contains(KeyManager::kKeyItem));
        EXPECT_TRUE(store.contains(NodeIdItem::kNodeIdItem));
        EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), NoteSchema::kVersion);
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Notes', 1000, 1)");
        }));
        runTask(db->close());
    }
    auto db = startUp();
    EXPECT_EQ(queryRows(*db, "SELECT node_id FROM notebooks").front().text("node_id"),
              runTask(store.read(NodeIdItem::kNodeIdItem)).value);
    // Nothing was set aside: the same key opened the same file.
    EXPECT_EQ(filesIn(folder.file("support")), (QStringList{"vellis.db", "vellis.db-shm", "vellis.db-wal"}));
}

TEST(DatabaseRecovery, WrongKeySetsTheFileAndItsCompanionsAsideWithOneStampAndStartsAfresh) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    makeDatabase(path, kTestKey);
    const QByteArray original = readFileBytes(path);
    writeFileBytes(path + "-wal", QByteArray());
    writeFileBytes(path + "-shm", QByteArray());

    ManualClock clock(kStamp);
    DatabaseRecovery::Opened opened = openWithRecovery(path, kOtherKey, clock);
    EXPECT_EQ(opened.setAside, LibrarySetAsideCause::wrongKey);
    auto& db = opened.db;
    EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), NoteSchema::kVersion);
    EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notebooks"), 0);

    const QString stamp = QString::number(kStamp);
    EXPECT_EQ(readFileBytes(path + ".unreadable-" + stamp), original);
    EXPECT_TRUE(QFile::exists(path + ".unreadable-" + stamp + "-wal"));
    EXPECT_TRUE(QFile::exists(path + ".unreadable-" + stamp + "-shm"));
    runTask(db->close());

    // The set-aside copy is still the old library, readable with its own key.
    QFile::remove(path + ".unreadable-" + stamp + "-wal");
    QFile::remove(path + ".unreadable-" + stamp + "-shm");
    auto old = openDatabase(path + ".unreadable-" + stamp, kTestKey);
    EXPECT_EQ(queryRows(*old, "SELECT name FROM notebooks").front().text("name"), "Work");
}

// What the gate tells the person: a file the right key still partly authenticates is damaged; a
// file no page of which authenticates was made with another key. Page 1 begins with the 16-byte
// salt the page keys are derived with: damage there makes every page fail, as a wrong key does.
TEST(DatabaseRecovery, TellsADamagedFileFromAWrongKeyWhereTheFileAllows) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        QString key;
        LibrarySetAsideCause cause;
    };
    const Case cases[] = {
        {"another key", [](const QString& path) { makeDatabase(path, kTestKey); }, kOtherKey,
         LibrarySetAsideCause::wrongKey},
        {"a byte of page 1 flipped past the salt",
         [](const QString& path) {
             makeDatabase(path, kTestKey);
             flipByte(path, 100);
         },
         kTestKey, LibrarySetAsideCause::damaged},
        {"the last byte of page 1 flipped",
         [](const QString& path) {
             makeDatabase(path, kTestKey);
             flipByte(path, 4095);
         },
         kTestKey, LibrarySetAsideCause::damaged},
        {"a byte of the salt flipped",
         [](const QString& path) {
             makeDatabase(path, kTestKey);
             flipByte(path, 5);
         },
         kTestKey, LibrarySetAsideCause::wrongKey},
        {"an earlier build's passphrase-keyed file with page 1 damaged",
         [](const QString& path) {
             makePassphraseDatabase(path, kTestKey);
             flipByte(path, 100);
         },
         kTestKey, LibrarySetAsideCause::damaged},
        {"one page of no database at all",
         [](const QString& path) { writeFileBytes(path, QByteArray(4096, 'x')); }, kTestKey,
         LibrarySetAsideCause::wrongKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.file("vellis.db");
        c.make(path);
        const QByteArray damaged = readFileBytes(path);
        ManualClock clock(kStamp);
        DatabaseRecovery::Opened opened = openWithRecovery(path, c.key, clock);
        EXPECT_EQ(opened.setAside, c.cause);
        EXPECT_EQ(queryInteger(*opened.db, "SELECT count(*) FROM notebooks"), 0);
        // The diagnosis only read the file: it was set aside as it was found.
        EXPECT_EQ(readFileBytes(path + ".unreadable-" + QString::number(kStamp)), damaged);
        runTask(opened.db->close());
    }
}

TEST(DatabaseRecovery, OtherOpenErrorsAreRethrownAndTouchNoFile) {
    TempFolder folder;
    writeFileBytes(folder.file("support"), "a file where the data folder should be");
    ManualClock clock(kStamp);
    EXPECT_THROW(openWithRecovery(folder.file("support/vellis.db"), kTestKey, clock), DatabaseOpenError);
    EXPECT_EQ(filesIn(folder.path()), QStringList{"support"});
}

// Setting aside must never cost the user their only copy: when a rename fails, the files that
// were already moved go back and the open fails with a message that says so.
TEST(DatabaseRecovery, AFileThatCannotBeSetAsideStaysWhereItWasAndTheOpenFails) {
    struct Case {
        const char* blockedSuffix;
        bool withCompanions;
    };
    for (const Case& c : {Case{"", false}, Case{"-wal", true}, Case{"-shm", true}}) {
        SCOPED_TRACE(c.blockedSuffix);
        TempFolder folder;
        const QString path = folder.file("vellis.db");
        makeDatabase(path, kTestKey);
        const QByteArray original = readFileBytes(path);
        if (c.withCompanions) {
            // Empty, as SQLite leaves them; it would remove non-empty ones itself when the failed
            // connection closes.
            writeFileBytes(path + "-wal", QByteArray());
            writeFileBytes(path + "-shm", QByteArray());
        }
        // A folder in the way of the set-aside name: renaming a file onto it fails, even for root.
        const QString blocked = "vellis.db.unreadable-" + QString::number(kStamp) + c.blockedSuffix;
        ASSERT_TRUE(QDir(folder.path()).mkdir(blocked));
        const QStringList before = filesIn(folder.path());

        ManualClock clock(kStamp);
        try {
            openWithRecovery(path, kOtherKey, clock);
            ADD_FAILURE() << "the open succeeded";
        } catch (const DatabaseRecoveryError& error) {
            EXPECT_TRUE(error.message().contains("could not be set aside")) << error.what();
            EXPECT_TRUE(error.message().contains("Nothing was deleted")) << error.what();
        }
        EXPECT_EQ(filesIn(folder.path()), before);
        EXPECT_EQ(readFileBytes(path), original);
    }
}

TEST(DatabaseRecovery, AnEmptyKeyItemIsReplacedAndTheOldFileSetAside) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    makeDatabase(path, kTestKey);
    InMemorySecretStore store;
    runTask(store.write(KeyManager::kKeyItem, QString()));
    const QString key = runTask(KeyManager(store).getOrCreateKey());
    ASSERT_NE(key, kTestKey);

    ManualClock clock(kStamp);
    auto db = std::move(openWithRecovery(path, key, clock).db);
    EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notebooks"), 0);
    EXPECT_TRUE(QFile::exists(path + ".unreadable-" + QString::number(kStamp)));
}
