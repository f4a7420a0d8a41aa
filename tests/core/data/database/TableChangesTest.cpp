/*
 * Checks how table changes are grouped on their way from database jobs to two kinds of listener,
 * views and sync. The writes run as blocking jobs, and their announcements wait for the test
 * thread's event loop, so each test writes first, calls processEvents and then counts. Views get
 * the changes merged, while sync keeps one signal per transaction.
 */
#include "DbTestSupport.h"
#include "core/data/database/TableChanges.h"
#include "core/data/database/VellisDatabase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vellis;
using namespace vellis::testing;

namespace {

// Reads the first argument of emission number at, counted from 0.
QSet<QString> tablesOf(const QSignalSpy& spy, int at) {
    return spy.at(at).at(0).value<QSet<QString>>();
}

}  // namespace

TEST(TableChanges, AnnouncementsOfOneTurnReachListenersOnceAsOneSetAndSyncHearsOnlyReplicatedOnes) {
    TempFolder folder;
    auto db = openDatabase(folder.file("vellis.db"));
    TableChanges changes(*db);
    QSignalSpy views(&changes, &TableChanges::changed);
    QSignalSpy sync(db.get(), &VellisDatabase::tablesChanged);

    // Two jobs, run before the main thread sees either announcement: one replicated transaction
    // and one write only views hear of.
    db->runBlocking([](SqlCrdt& crdt) {
        crdt.transaction([](CrdtExecutor& tx) {
            tx.execute(
                "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb', 'Notes', 1000, 0)");
            tx.execute("INSERT INTO folders (id, notebook_id, name, position) VALUES ('f', 'nb', 'F', 1000)");
        });
    });
    // The job writes nothing and names notes_fts itself. That table must show up in the merged set
    // for views and stay out of the list for sync.
    db->runBlocking([&db](SqlCrdt&) { db->announceToViews({"notes_fts"}); });
    processEvents();

    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(tablesOf(views, 0), (QSet<QString>{"notebooks", "folders", "notes_fts"}));
    ASSERT_EQ(sync.count(), 1);
    EXPECT_EQ(sync.at(0).at(0).toStringList(), (QStringList{"notebooks", "folders"}));

    // A later turn is a new announcement.
    db->runBlocking(
        [](SqlCrdt& crdt) { crdt.execute("UPDATE notebooks SET name = 'Home' WHERE id = 'nb'"); });
    processEvents();
    ASSERT_EQ(views.count(), 2);
    EXPECT_EQ(tablesOf(views, 1), (QSet<QString>{"notebooks"}));
}

TEST(TableChanges, AJobOfSeveralTransactionsReachesViewsOnceAndSyncOncePerTransaction) {
    TempFolder folder;
    auto db = openDatabase(folder.file("vellis.db"));
    QSignalSpy views(db.get(), &VellisDatabase::tablesChangedForViews);
    QSignalSpy sync(db.get(), &VellisDatabase::tablesChanged);
    db->runBlocking([](SqlCrdt& crdt) {
        crdt.execute(
            "INSERT INTO notebooks (id, name, position, created_at) VALUES ('nb', 'Notes', 1000, 0)");
        crdt.execute("INSERT INTO folders (id, notebook_id, name, position) VALUES ('f', 'nb', 'F', 1000)");
    });
    processEvents();
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views.at(0).at(0).toStringList(), (QStringList{"notebooks", "folders"}));
    // Outside transaction() each execute commits on its own, so two inserts give sync two signals,
    // while the views' signal covers the whole job.
    EXPECT_EQ(sync.count(), 2);
}
