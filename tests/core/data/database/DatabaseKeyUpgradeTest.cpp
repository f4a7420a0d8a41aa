#include "DbTestSupport.h"
#include "FailingWriteVfs.h"
#include "ManualClock.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/NoteSchema.h"
#include "core/data/database/SqlCipherKey.h"
#include "core/data/database/VellisDatabase.h"
#include "replication/CrdtChangeset.h"
#include "replication/SqlCrdt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vellis;
using namespace vellis::testing;

namespace {

using Form = SqlCipherKey::Form;

const QString kOtherNode = QStringLiteral("0d3b9e6a-2c41-4f7b-8a5e-1f2a3b4c5d6e");

// What a file holds, as sync would send it: every row of every replicated table with its clocks,
// and the clock the replication layer starts from.
struct Content {
    std::string changeset;
    QString canonicalTime;
    bool operator==(const Content&) const = default;
};

Content contentOf(sqlite3* db) {
    ManualClock clock;
    SqlCrdt crdt(db, clock);
    crdt.init(kTestNode);
    return {crdtChangesetToJson(crdt.getChangeset()).dump(), crdt.canonicalTime().toString()};
}

// A connection keyed in one form that has read the file, or nullptr when that form does not read it.
sqlite3* openKeyed(const QString& path, Form form) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    SqlCipherKey::apply(db, kTestKey, form);
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// The content read with the key in this form; none when it does not read the file.
std::optional<Content> readWith(const QString& path, Form form) {
    sqlite3* db = openKeyed(path, form);
    if (!db) return std::nullopt;
    const Content content = contentOf(db);
    sqlite3_close_v2(db);
    return content;
}

// A store written the way earlier builds wrote it: the key applied as a passphrase, the schema at
// version 15, notes with blocks and versions, a tombstone, and rows merged in from another device
// with that device's clocks. Answers what it holds.
Content buildPassphraseStore(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteStatement::execute(db, "PRAGMA key = '" + kTestKey + "'");
    SqliteStatement::query(db, "PRAGMA journal_mode = WAL");
    SqliteStatement::execute(db, "BEGIN EXCLUSIVE");
    NoteSchema::create(db);
    SqliteStatement::execute(db, QStringLiteral("PRAGMA user_version = %1").arg(NoteSchema::kVersion));
    SqliteStatement::execute(db, "COMMIT");
    {
        ManualClock clock(1'741'083'330'000);
        SqlCrdt crdt(db, clock);
        crdt.init(kTestNode);
        crdt.transaction([](CrdtExecutor& tx) {
            tx.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1000, 1)");
            for (const char* id : {"n1", "n2"}) {
                tx.execute(
                    "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, "
                    "created_at) VALUES (?1, 'nb1', ?1, 'p', '', 'outline', 1000, 2)",
                    {QString::fromLatin1(id)});
            }
            tx.execute(
                "INSERT INTO note_blocks (id, note_id, position, type, text) VALUES "
                "('b1', 'n1', 1000, 'paragraph', 'quince'), ('b2', 'n1', 2000, 'paragraph', 'saffron')");
            tx.execute(
                "INSERT INTO note_versions (id, note_id, created_at, title, style, summary, blocks) "
                "VALUES ('v1', 'n1', 3, 'n1', 'outline', '', '[]')");
        });
        clock.advance(1000);
        crdt.execute("DELETE FROM note_blocks WHERE id = 'b2'");
        CrdtChangeset remote{{"notes",
                              {CrdtRecord{{"id", QStringLiteral("n3")},
                                          {"notebook_id", QStringLiteral("nb1")},
                                          {"title", QStringLiteral("From the phone")},
                                          {"preview", QStringLiteral("")},
                                          {"summary", QStringLiteral("")},
                                          {"style", QStringLiteral("outline")},
                                          {"position", 3000.0},
                                          {"created_at", qint64(4)},
                                          {"hlc", Hlc(clock.nowUs() + 5000, 0, kOtherNode)}}}}};
        crdt.merge(remote);
    }
    const Content content = contentOf(db);
    sqlite3_close_v2(db);
    return content;
}

QByteArray folderBytes(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
}

}  // namespace

TEST(DatabaseKeyUpgrade, AFileKeyedAsAPassphraseIsReKeyedOnceAndKeepsEveryRowAndClock) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    const Content before = buildPassphraseStore(path);
    ASSERT_EQ(readWith(path, Form::Passphrase), before);
    ASSERT_EQ(readWith(path, Form::Raw), std::nullopt);

    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        auto db = openDatabase(path);
        EXPECT_EQ(db->runBlocking([](SqlCrdt& crdt) { return contentOf(crdt.db()); }), before);
        runTask(db->close());
        EXPECT_EQ(readWith(path, Form::Raw), before);
        EXPECT_EQ(readWith(path, Form::Passphrase), std::nullopt);
    }
    // Nothing set aside, and the key is nowhere in the files, as text or as bytes.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"vellis.db"});
    const QByteArray files = folderBytes(folder.path());
    EXPECT_FALSE(files.contains(kTestKey.toLatin1()));
    EXPECT_FALSE(files.contains(QByteArray::fromHex(kTestKey.toLatin1())));
}

// Re-keys a copy of the fixture, the n-th write of the re-key failing (0: none). Answers how many
// writes went through.
int rekeyCopy(const QString& fixture, const QString& path, int failingWrite) {
    if (!QFile::copy(fixture, path)) return -1;
    FailingWriteVfs vfs;
    sqlite3* db = openKeyed(path, Form::Passphrase);
    if (!db) return -1;
    if (failingWrite > 0) vfs.failWrite(failingWrite);
    const int writesBefore = vfs.writesDone();
    try {
        SqlCipherKey::rekeyToRaw(db, kTestKey);
    } catch (const SqliteException&) {
    }
    const int writes = vfs.writesDone() - writesBefore;
    vfs.disarm();
    sqlite3_close_v2(db);
    return writes;
}

// SQLCipher rewrites every page inside one write transaction. Whichever write fails, the first or
// the commit, the re-key is rolled back and the file reads as before with the passphrase, and only
// with it.
TEST(DatabaseKeyUpgrade, AWriteFailingDuringTheReKeyLeavesTheFileReadableTheOldWay) {
    TempFolder folder;
    const QString fixture = folder.file("fixture.db");
    const Content before = buildPassphraseStore(fixture);
    const int writes = rekeyCopy(fixture, folder.file("complete.db"), 0);
    ASSERT_GT(writes, 2);
    ASSERT_EQ(readWith(folder.file("complete.db"), Form::Raw), before);

    for (const int failing : {1, 2, writes / 2, writes - 1, writes}) {
        SCOPED_TRACE(failing);
        const QString path = folder.file(QStringLiteral("failing-%1.db").arg(failing));
        rekeyCopy(fixture, path, failing);
        EXPECT_EQ(readWith(path, Form::Passphrase), before);
        EXPECT_EQ(readWith(path, Form::Raw), std::nullopt);
    }
}

// The library still opens when the re-key fails, the old way, and the next open upgrades it.
TEST(DatabaseKeyUpgrade, AFailedReKeyStillOpensTheLibraryAndTheNextOpenUpgrades) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    const Content before = buildPassphraseStore(path);
    {
        FailingWriteVfs vfs;
        vfs.failWrite(1);  // opening writes nothing before the re-key
        auto db = openDatabase(path);
        EXPECT_TRUE(vfs.hasFailed());
        EXPECT_EQ(db->runBlocking([](SqlCrdt& crdt) { return contentOf(crdt.db()); }), before);
        runTask(db->close());
    }
    EXPECT_EQ(readWith(path, Form::Passphrase), before);

    runTask(openDatabase(path)->close());
    EXPECT_EQ(readWith(path, Form::Raw), before);
    EXPECT_EQ(QDir(folder.path()).entryList({"*unreadable*"}, QDir::Files), QStringList());
}
