#include "core/sync/engine/SyncDeviceFixture.h"

#include "base/sqlite/SqlValue.h"

namespace vellis::testing {
namespace {

using EndToEnd = SyncEngineTest;

QStringList noteIds(const QList<Note>& notes) {
    QStringList ids;
    for (const Note& note : notes) ids << note.id;
    return ids;
}

TEST_F(EndToEnd, ANoteTravelsAndItsDeletionComesBackAndASnapshotStartsAThirdDevice) {
    auto a = device(QStringLiteral("node-a"));
    auto b = device(QStringLiteral("node-b"));
    const QString notebook = runTask(a->notebookRepository.createNotebook(QStringLiteral("Field notes")));
    const QString note = runTask(a->repository.createNote(
        notebook, std::nullopt, QStringLiteral("Heron count"), NoteStyle::outline,
        {NoteBlock{QString(), NoteBlockType::paragraph, QStringLiteral("seven herons by the weir"), 0}}));
    EXPECT_EQ(runTask(a->engine.syncNow()), 0);
    ASSERT_TRUE(a->watermarks.pushedHlc);

    int landedPages = 0;
    b->engine.setOnPageLanded([&] { ++landedPages; });
    EXPECT_EQ(runTask(b->engine.syncNow()), 1);
    EXPECT_EQ(landedPages, 1);
    EXPECT_EQ(noteIds(runTask(b->noteSearch.search(QStringLiteral("herons")))), QStringList{note});

    runTask(b->trashRepository.deleteNote(note));
    runTask(b->engine.syncNow());
    runTask(a->engine.syncNow());
    EXPECT_FALSE(runTask(a->repository.getNote(note)));
    EXPECT_TRUE(runTask(a->noteSearch.search(QStringLiteral("herons"))).isEmpty());
    EXPECT_EQ(a->rows(QStringLiteral("SELECT is_deleted FROM notes WHERE id = '") + note + "'")
                  .at(0)
                  .integer(QStringLiteral("is_deleted")),
              1);

    // A snapshot of A's database starts C without reading the log.
    runTask(a->engine.maybeWriteSnapshot());
    ASSERT_EQ(log().snapshots(kEmail).size(), 1);
    log().setFloor(log().snapshots(kEmail).at(0).cursor);
    auto c = device(QStringLiteral("node-c"));
    runTask(c->engine.pull());
    for (const QString& table :
         {QStringLiteral("notebooks"), QStringLiteral("notes"), QStringLiteral("note_blocks")}) {
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
        QStringList aRows, cRows;
        for (const SqlRow& row : a->rows(all))
            aRows << row.text(QStringLiteral("id")) + row.text(QStringLiteral("hlc"));
        for (const SqlRow& row : c->rows(all))
            cRows << row.text(QStringLiteral("id")) + row.text(QStringLiteral("hlc"));
        EXPECT_EQ(cRows, aRows) << table.toStdString();
    }
    EXPECT_EQ(c->watermarks.pulled, log().snapshots(kEmail).at(0).cursor);
}

TEST_F(EndToEnd, PushSendsOnlyNewOwnRowsAndMovesTheWatermarkOnlyWhenSomethingWasSent) {
    auto a = device(QStringLiteral("node-a"));
    runTask(a->engine.push());
    EXPECT_TRUE(log().items(kEmail).isEmpty());
    EXPECT_FALSE(a->watermarks.pushedHlc);

    runTask(a->notebookRepository.createNotebook(QStringLiteral("One")));
    runTask(a->engine.push());
    ASSERT_EQ(log().items(kEmail).size(), 1);
    EXPECT_EQ(log().items(kEmail).at(0).deviceId, QStringLiteral("node-a"));
    EXPECT_EQ(a->watermarks.pushCursor, 1);
    const std::optional<Hlc> first = a->watermarks.pushedHlc;

    runTask(a->engine.push());
    EXPECT_EQ(log().items(kEmail).size(), 1);
    EXPECT_EQ(a->watermarks.pushedHlc, first);
}

TEST_F(EndToEnd, AFirstSyncPushOfRowsThatAllCameBackSendsNothingAndTakesTheCanonicalClock) {
    auto a = device(QStringLiteral("node-a"));
    runTask(a->notebookRepository.createNotebook(QStringLiteral("One")));
    const Hlc canonical = a->database->runBlocking([](SqlCrdt& crdt) { return crdt.canonicalTime(); });
    runTask(a->engine.push(canonical));
    EXPECT_TRUE(log().items(kEmail).isEmpty());
    EXPECT_EQ(a->watermarks.pushedHlc, canonical);
}

TEST_F(EndToEnd, TextThatWasNotUtf8IsStillPushed) {
    auto a = device(QStringLiteral("node-a"));
    auto b = device(QStringLiteral("node-b"));
    a->database->runBlocking([](SqlCrdt& crdt) {
        crdt.execute(
            QStringLiteral("INSERT INTO notebooks (id, name, position, created_at) "
                           "VALUES ('nb-raw', CAST(X'4E6F74FF6573' AS TEXT), 1000, 0)"));
    });
    runTask(a->engine.push());
    ASSERT_EQ(log().items(kEmail).size(), 1);
    EXPECT_EQ(runTask(b->engine.pull()), 1);
    EXPECT_EQ(b->rows(QStringLiteral("SELECT name FROM notebooks WHERE id = 'nb-raw'"))
                  .at(0)
                  .text(QStringLiteral("name")),
              QString::fromUtf8("Not\xEF\xBF\xBD"
                                "es"));
}

TEST_F(EndToEnd, APullWithIncludeOwnFetchesOwnPushesAndRunsNoPageCallback) {
    auto a = device(QStringLiteral("node-a"));
    runTask(a->notebookRepository.createNotebook(QStringLiteral("One")));
    runTask(a->engine.push());
    int landedPages = 0;
    a->engine.setOnPageLanded([&] { ++landedPages; });
    EXPECT_EQ(runTask(a->engine.pull()), 0);
    EXPECT_EQ(a->watermarks.pulled, 0);
    EXPECT_EQ(runTask(a->engine.pull(true)), 1);
    EXPECT_EQ(a->watermarks.pulled, 1);
    EXPECT_EQ(landedPages, 0);
    const QList<RecordedRequest> pulls = service.requestsTo("GET", "/sync/pull");
    EXPECT_TRUE(pulls.at(0).query.contains("excludeDevice=node-a"));
    EXPECT_FALSE(pulls.last().query.contains("excludeDevice"));
    EXPECT_TRUE(a->engine.restoredOwnThrough());
}

TEST_F(EndToEnd, ASnapshotIsNotWrittenWithoutCursorsOrRows) {
    auto a = device(QStringLiteral("node-a"));
    runTask(a->notebookRepository.createNotebook(QStringLiteral("One")));
    runTask(a->engine.maybeWriteSnapshot());  // both cursors 0
    EXPECT_TRUE(log().snapshots(kEmail).isEmpty());
    auto empty = device(QStringLiteral("node-e"));
    empty->watermarks.pulled = 3;
    runTask(empty->engine.maybeWriteSnapshot());
    EXPECT_TRUE(log().snapshots(kEmail).isEmpty());
}

}  // namespace
}  // namespace vellis::testing
