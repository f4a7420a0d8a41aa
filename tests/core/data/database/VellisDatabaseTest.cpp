/*
 * Exercises the encrypted library file from opening to closing: the linked SQLCipher, the schema
 * of a new file, file modes, the stored clock, change signals, and what happens with a wrong key
 * or after a close. Most tests open a file in a temporary folder, write through jobs that receive
 * a SqlCrdt, then look at the result by query, by reopening or by reading the bytes on disk. A
 * test that reopens a path closes the first connection before it does so, which lets the
 * write-ahead log be folded into the main file.
 */
#include "DbTestSupport.h"
#include "FileModes.h"
#include "base/sqlite/SqlErrors.h"
#include "base/sqlite/SqliteStatement.h"
#include "core/data/database/DatabaseErrors.h"
#include "core/data/database/DatabaseRecovery.h"
#include "core/data/database/NoteSchema.h"
#include "core/data/database/SqliteConnection.h"
#include "core/data/database/VellisDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

using namespace vellis;
using namespace vellis::testing;

namespace {

// Appended to a table's own columns in this order; the new-file test compares the lists without
// sorting them.
const QStringList kReplicationColumns = {"is_deleted", "hlc", "node_id", "modified"};

// Listed in the order a new file creates them, because indexNames returns them that way. A new
// index has to be entered at its place in that order, not just anywhere.
const QStringList kIndexes = {"idx_note_blocks_note_id",
                              "idx_notes_notebook_id",
                              "idx_note_versions_note_id",
                              "idx_folders_notebook_id",
                              "idx_notebooks_sync",
                              "idx_folders_sync",
                              "idx_notes_sync",
                              "idx_note_blocks_sync",
                              "idx_note_versions_sync",
                              "idx_notes_listed",
                              "idx_notes_by_created",
                              "idx_notes_by_modified",
                              "idx_notes_by_title",
                              "idx_notes_by_position",
                              "idx_notes_notebook_by_created",
                              "idx_notes_notebook_by_modified",
                              "idx_notes_notebook_by_title",
                              "idx_notes_notebook_by_position",
                              "idx_notes_pending"};

// Sorting by rowid gives creation order in a new file. The name filter leaves out the
// sqlite_autoindex entries that SQLite adds by itself for the text primary keys.
QStringList indexNames(VellisDatabase& db) {
    QStringList names;
    for (const SqlRow& row : queryRows(db,
                                       "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                       "'idx_%' ORDER BY rowid")) {
        names << row.text("name");
    }
    return names;
}

}  // namespace

TEST(VellisDatabase, LinksSqlCipherFourWithFts5AndOrderedAggregates) {
    TempFolder folder;
    auto db = openDatabase(folder.file("vellis.db"));
    const auto cipher = queryRows(*db, "PRAGMA cipher_version");
    ASSERT_EQ(cipher.size(), 1u);
    EXPECT_TRUE(cipher.front().text("cipher_version").startsWith("4."))
        << cipher.front().text("cipher_version").toStdString();

    const QStringList version = queryRows(*db, "SELECT sqlite_version() AS v").front().text("v").split('.');
    // Major and minor are folded into one number, so 3.44 becomes 3 * 1000 + 44 = 3044. That
    // release brought ORDER BY inside aggregates, which the group_concat check below uses.
    EXPECT_GE(version.at(0).toInt() * 1000 + version.at(1).toInt(), 3044) << version.join('.').toStdString();

    EXPECT_EQ(queryInteger(*db, "SELECT sqlite_compileoption_used('ENABLE_FTS5')"), 1);
    EXPECT_EQ(
        queryRows(*db, "SELECT group_concat(x, ',' ORDER BY x DESC) AS g FROM (SELECT 1 AS x UNION SELECT 2)")
            .front()
            .text("g"),
        "2,1");
}

// Plain SQLite shares the process with SQLCipher. A connection that does not answer for
// SQLCipher is refused before the key is applied: no note reaches the disk in the clear, an
// existing library stays byte for byte as it was, and the refusal is never taken for an
// unreadable file (which would set the library aside).
TEST(VellisDatabase, AConnectionThatDoesNotEncryptIsRefusedAndWritesNothing) {
    const SqliteConnection::Hooks hooks{&NoteSchema::create, &NoteSchema::upgrade, &NoteSchema::checkNewer};
    // Replaces the real version query, so the linked SQLCipher looks like a library that gives no
    // cipher version.
    const SqliteConnection::CipherVersionProbe plainSqlite = [](sqlite3*) { return QString(); };
    TempFolder folder;
    const QString fresh = folder.file("fresh.db");
    const QString existing = folder.file("existing.db");
    {
        auto db = openDatabase(existing);
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1, 1)");
        }));
        runTask(db->close());
    }
    // Read after the close, when the write-ahead log has been folded in, so the bytes hold the
    // whole library and can be compared later.
    const QByteArray before = readFileBytes(existing);

    for (const QString& path : {fresh, existing}) {
        SCOPED_TRACE(path.toStdString());
        try {
            SqliteConnection::open(path, kTestKey, NoteSchema::kVersion, hooks, plainSqlite);
            ADD_FAILURE() << "opened without encryption";
        } catch (const DatabaseOpenError& error) {
            EXPECT_TRUE(error.message().contains("does not encrypt")) << error.what();
            EXPECT_FALSE(DatabaseRecovery::isUnreadableError(error.message()));
        }
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(readFileBytes(existing), before);
    // The exact listing also rules out a leftover -wal or -shm file and a copy set aside under
    // another name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"existing.db"});

    // The library as linked answers, and the untouched file opens as before.
    sqlite3* db = SqliteConnection::open(existing, kTestKey, NoteSchema::kVersion, hooks);
    EXPECT_TRUE(SqliteConnection::cipherVersion(db).startsWith("4."))
        << SqliteConnection::cipherVersion(db).toStdString();
    EXPECT_EQ(SqliteStatement::query(db, "SELECT name FROM notebooks").front().text("name"), "Work");
    // This open returns a bare sqlite3 handle with no owner, so the test has to close it.
    sqlite3_close_v2(db);
}

TEST(VellisDatabase, NewFileGetsTheWholeSchemaAtTheCurrentVersion) {
    TempFolder folder;
    auto db = openDatabase(folder.file("vellis.db"));
    EXPECT_EQ(queryInteger(*db, "PRAGMA user_version"), NoteSchema::kVersion);
    for (const auto& [table, columns] : kSchemaColumns) {
        SCOPED_TRACE(table.toStdString());
        // Order counts here: a new file has each table's own columns first and the replication
        // columns last. Upgraded files may differ, since added columns land at the end.
        EXPECT_EQ(columnsOf(*db, table), columns + kReplicationColumns);
        const auto keys = queryRows(*db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (const SqlRow& column : keys) {
            // The pk field is a column's 1-based place in the primary key and 0 outside it, so
            // this demands that id alone is the key.
            EXPECT_EQ(column.integer("pk"), column.text("name") == "id" ? 1 : 0)
                << column.text("name").toStdString();
        }
    }
    EXPECT_EQ(columnsOf(*db, "notes_fts"), (QStringList{"note_id", "title", "body"}));
    EXPECT_EQ(indexNames(*db), kIndexes);
    const auto journal = db->runBlocking(
        [](SqlCrdt& crdt) { return SqliteStatement::query(crdt.db(), "PRAGMA journal_mode"); });
    EXPECT_EQ(journal.front().text("journal_mode"), "wal");
    EXPECT_EQ(queryInteger(*db, "PRAGMA synchronous"), 1);  // NORMAL
}

// The library, its companions and its folder are the owner's alone, whatever the umask: for a new
// library and for one an earlier build left readable by others.
TEST(VellisDatabase, CreatesTheDataFolderAndItsFilesForTheOwnerAlone) {
    // Stays in force for the whole test, because the umask decides the mode of files created
    // without an explicit one.
    const CommonUmask umask;
    TempFolder folder;
    const QString path = folder.file("support/vellis/vellis.db");
    {
        auto db = openDatabase(path);
        EXPECT_TRUE(QFile::exists(path));
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'Work', 1, 1)");
        }));
        for (const char* made : {"support", "support/vellis"})
            EXPECT_EQ(modeOf(folder.file(made)), 0700u) << made;
        // Checked before the close, since in WAL mode the two companions go away when the last
        // connection closes cleanly.
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix;
        runTask(db->close());
    }

    // Loosens the folder to 0755 and, below, the library to 0644, both readable by others.
    QFile::setPermissions(folder.file("support/vellis"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // An ordinary write creates this companion, so it gets the mode the umask leaves: 0666 without
    // the write bits for group and others is 0644.
    writeFileBytes(path + "-shm", QByteArray());
    // These two must hold first, or the checks after the reopen could pass without any mode having
    // been tightened.
    ASSERT_EQ(modeOf(path), 0644u);
    ASSERT_EQ(modeOf(path + "-shm"), 0644u);
    auto db = openDatabase(path);
    EXPECT_EQ(modeOf(folder.file("support/vellis")), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix;
}

TEST(VellisDatabase, ReopenReadsWhatWasWrittenAndKeepsTheClockMoving) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    QString firstClock;
    {
        auto db = openDatabase(path);
        runTask(db->run([](SqlCrdt& crdt) {
            crdt.execute("INSERT INTO notebooks (id, name, position, created_at) VALUES (?1, ?2, ?3, ?4)",
                         {QString("nb1"), QString("Notes"), 1000.0, qint64(5)});
        }));
        firstClock = queryRows(*db, "SELECT hlc FROM notebooks").front().text("hlc");
        runTask(db->close());
        EXPECT_FALSE(db->isOpen());
    }
    auto db = openDatabase(path);
    EXPECT_EQ(queryRows(*db, "SELECT name FROM notebooks WHERE id = 'nb1'").front().text("name"), "Notes");
    // Nothing was written since the first session, so the clock restored from the file must equal
    // the stamp of its last row exactly.
    EXPECT_EQ(db->runBlocking([](SqlCrdt& crdt) { return crdt.canonicalTime().toString(); }), firstClock);
}

// A row whose modified value is not a clock text (as a faulty peer could once leave) must not keep
// the library shut: it opens from the newest clock it can read and keeps writing after it.
TEST(VellisDatabase, AStoredValueThatIsNotAClockDoesNotKeepTheLibraryShut) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    QString lastClock;
    {
        auto db = openDatabase(path);
        // The second insert goes straight to the connection, past crdt.execute, which would have
        // stamped a proper clock. As text, 'garbage' sorts after a clock that starts with a year,
        // so a plain max over modified would pick it.
        db->runBlocking([](SqlCrdt& crdt) {
            crdt.execute("INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb1', 'A', 1, 1)");
            SqliteStatement::execute(crdt.db(),
                                     "INSERT INTO notebooks (id, name, position, created_at, hlc, node_id, "
                                     "modified) VALUES ('nb2', 'B', 2, 2, 'h', 'n', 'garbage')");
        });
        lastClock =
            queryRows(*db, "SELECT modified FROM notebooks WHERE id = 'nb1'").front().text("modified");
        runTask(db->close());
    }
    auto db = openDatabase(path);
    // The bad row is passed over and the clock resumes from nb1, the newest readable stamp.
    EXPECT_EQ(db->runBlocking([](SqlCrdt& crdt) { return crdt.canonicalTime().toString(); }), lastClock);
    runTask(
        db->run([](SqlCrdt& crdt) { crdt.execute("UPDATE notebooks SET name = 'A2' WHERE id = 'nb1'"); }));
    // Clock texts begin with the time, largest unit first, so comparing them as strings compares
    // them in time.
    EXPECT_GT(queryRows(*db, "SELECT hlc FROM notebooks WHERE id = 'nb1'").front().text("hlc"), lastClock);
    EXPECT_EQ(queryInteger(*db, "SELECT count(*) FROM notebooks"), 2);
}

TEST(VellisDatabase, AnnouncesChangedTablesOnTheOpeningThread) {
    TempFolder folder;
    auto db = openDatabase(folder.file("vellis.db"));
    QSignalSpy spy(db.get(), &VellisDatabase::tablesChanged);
    Qt::HANDLE receivedOn = nullptr;
    // Connected without a receiver object, the lambda runs on whichever thread emits the signal,
    // so the stored id shows where the emission happened.
    QObject::connect(db.get(), &VellisDatabase::tablesChanged,
                     [&] { receivedOn = QThread::currentThreadId(); });
    runTask(db->run([](SqlCrdt& crdt) {
        crdt.transaction([](CrdtExecutor& tx) {
            tx.execute(
                "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, created_at) "
                "VALUES ('n1', 'nb1', 'T', '', '', 'outline', 1000, 1)");
            tx.execute(
                "INSERT INTO note_blocks (id, note_id, position, type, text) "
                "VALUES ('b1', 'n1', 1000, 'paragraph', 'x')");
        });
    }));
    // The announcement is delivered through the event loop of the opening thread, so the spy is
    // counted after this call.
    processEvents();
    ASSERT_EQ(spy.count(), 1);
    // One transaction gives one signal, with the tables in the order they were first written.
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"notes", "note_blocks"}));
    // The second argument is the clock of the transaction, the same one stamped on its rows.
    EXPECT_EQ(spy.at(0).at(1).toString(), queryRows(*db, "SELECT hlc FROM notes").front().text("hlc"));
    EXPECT_EQ(receivedOn, QThread::currentThreadId());
}

TEST(VellisDatabase, JobsAfterCloseFailInsteadOfTouchingAClosedConnection) {
    // Covers both ways to close: the awaited close() and the blocking closeNow(). Each is called
    // twice to show that a repeat does no harm.
    for (const bool blocking : {false, true}) {
        TempFolder folder;
        auto db = openDatabase(folder.file("vellis.db"));
        // A job handed in before the close still runs on the open connection.
        auto before = db->run([](SqlCrdt& crdt) {
            // Keeps the job unfinished for a while, so that the close is requested with work still
            // pending.
            QThread::msleep(30);
            return crdt.query("SELECT 1 AS one").front().integer("one");
        });
        if (blocking) {
            db->closeNow();
            db->closeNow();
        } else {
            runTask(db->close());
            runTask(db->close());  // closing twice is harmless
        }
        // The result is collected after the close: a job accepted earlier still delivers its
        // value.
        EXPECT_EQ(runTask(std::move(before)), 1) << "blocking: " << blocking;
        // A job handed in now fails with an exception that surfaces when its task is run.
        EXPECT_THROW(runTask(db->run([](SqlCrdt& crdt) { return crdt.query("SELECT 1"); })), VellisError);
    }
}

namespace {

// Joins the contents of the files in the folder, companions included, so one search covers them
// all. A file that cannot be opened is skipped.
QByteArray folderBytes(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
}

}  // namespace

TEST(VellisDatabase, NoteTextNeverReachesTheDiskInTheClear) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    const QString text = QStringLiteral("Buy saffron and quince for Thursday’s dinner");
    auto db = openDatabase(path);
    runTask(db->run([&](SqlCrdt& crdt) {
        crdt.transaction([&](CrdtExecutor& tx) {
            tx.execute(
                "INSERT INTO notes (id, notebook_id, title, preview, summary, style, position, created_at) "
                "VALUES ('n1', 'nb1', ?1, ?1, '', 'outline', 1000, 1)",
                {text});
            // Goes through executeRaw because notes_fts has none of the replication columns that
            // execute would fill in.
            tx.executeRaw("INSERT INTO notes_fts (rowid, note_id, title, body) VALUES (1, 'n1', ?1, ?1)",
                          {text});
        });
    }));
    // The first 20 characters, "Buy saffron and quin", are plain ASCII and stop before the curly
    // apostrophe, so an unencrypted page would hold these very bytes.
    const QByteArray needle = text.left(20).toUtf8();
    EXPECT_FALSE(folderBytes(folder.path()).contains(needle));  // database and write-ahead log
    runTask(db->close());
    // Searched again because closing moves the logged pages into the main file.
    EXPECT_FALSE(folderBytes(folder.path()).contains(needle));

    sqlite3* raw = nullptr;
    // Opening without a key succeeds, as SQLite does not read the file until the first statement.
    // The failure therefore shows up in the query that follows.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
              SQLITE_NOTADB);
    sqlite3_close_v2(raw);
}

TEST(VellisDatabase, AnotherKeyFailsTheOpenAsAFileThatIsNotADatabase) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    // Creates the file under the test key; the second open uses a key that differs in its first
    // character.
    runTask(openDatabase(path)->close());
    try {
        openDatabase(path, QString(kTestKey).replace(0, 1, "1"));
        ADD_FAILURE() << "opened with the wrong key";
    } catch (const SqliteException& error) {
        EXPECT_EQ(error.code(), SQLITE_NOTADB);
        EXPECT_TRUE(error.message().contains("file is not a database")) << error.what();
    }
}

TEST(VellisDatabase, AQuoteInTheKeyIsPartOfThePassphrase) {
    TempFolder folder;
    const QString path = folder.file("vellis.db");
    // The first open creates the file and the second proves that the same passphrase opens it
    // again.
    runTask(openDatabase(path, "it's")->close());
    runTask(openDatabase(path, "it's")->close());
    // Inside an SQL literal a doubled quote means a single one, so a key pasted in unescaped would
    // let "it''s" open the file made with "it's". The next line would catch a quote that is simply
    // dropped.
    EXPECT_THROW(openDatabase(path, "it''s"), SqliteException);
    EXPECT_THROW(openDatabase(path, "its"), SqliteException);
}
