/*
 * Checks what a pull leaves on a device when the log comes in pages, holds bad items, is cancelled
 * midway or needs a snapshot first. Items are sealed into the service's log, a device pulls them,
 * and the tests read back its row count, its watermarks and any poison cursor. The recurring rule
 * is that whatever precedes the stopping point has landed and the watermark says so, while nothing
 * after it has been written. The last test calls the combining and splitting of changesets
 * directly, without a device.
 */
#include "core/sync/engine/SyncDeviceFixture.h"

#include "core/sync/codec/Gzip.h"
#include "core/sync/engine/SyncPoisonException.h"

#include <QDateTime>

namespace vellis::testing {
namespace {

const QString kOther = QStringLiteral("node-x");

// A changeset of `records` notebook rows written by another device, numbered from `first`.
CrdtChangeset notebooks(int first, int records, qint64 ahead = 0) {
    // `ahead` is in milliseconds and the clock in microseconds, hence the factor of 1000 on both
    // terms.
    const qint64 nowUs = QDateTime::currentMSecsSinceEpoch() * 1000 + ahead * 1000;
    CrdtTableRecords table{QStringLiteral("notebooks"), {}};
    for (int i = first; i < first + records; ++i) {
        const Hlc clock(nowUs, 0, kOther);
        table.records.push_back(CrdtRecord{{QStringLiteral("id"), QStringLiteral("nb-%1").arg(i)},
                                           {QStringLiteral("name"), QStringLiteral("N%1").arg(i)},
                                           {QStringLiteral("position"), double(i)},
                                           {QStringLiteral("created_at"), qint64(0)},
                                           {QStringLiteral("deleted_at"), std::monostate{}},
                                           {QStringLiteral("is_deleted"), qint64(0)},
                                           {QStringLiteral("hlc"), clock},
                                           {QStringLiteral("node_id"), kOther},
                                           {QStringLiteral("modified"), clock}});
    }
    return {table};
}

enum class Bad { none, unopenable, unknownTable, unknownColumn, clockAhead, versionTwo };

// Builds one log item that is sound or wrong in exactly one way, so each layout exercises a single
// reason for refusal.
QString sealedItem(const SecretBytes& syncKey, int first, int records, Bad bad) {
    switch (bad) {
        case Bad::unopenable:
            return QStringLiteral("@@not base64@@");
        case Bad::unknownTable: {
            CrdtChangeset changeset = notebooks(first, records);
            changeset[0].table = QStringLiteral("gadgets");
            return SealedPayloads::sealChangeset(syncKey, changeset);
        }
        case Bad::unknownColumn: {
            CrdtChangeset changeset = notebooks(first, records);
            // Only the last row gets the extra column. The rows before it are valid, so the test
            // also shows that a bad item does not land in part.
            changeset[0].records.back().set(QStringLiteral("colour"), QStringLiteral("red"));
            return SealedPayloads::sealChangeset(syncKey, changeset);
        }
        case Bad::clockAhead:
            // 120,000 ms puts the row clocks two minutes ahead of this machine's time.
            return SealedPayloads::sealChangeset(syncKey, notebooks(first, records, 120'000));
        case Bad::versionTwo:
            // Packed by hand, so that decryption and decompression succeed and the version number
            // is the only thing left to refuse.
            return QString::fromLatin1(
                SyncCrypto::encrypt(syncKey, gzipCompress(R"({"v":2,"tables":{}})")).toBase64());
        case Bad::none:
            break;
    }
    return SealedPayloads::sealChangeset(syncKey, notebooks(first, records));
}

struct PageLayout {
    const char* name;
    std::vector<int> records;  // per item, in log order
    int badItem;               // -1: none
    Bad bad;
    int mergeBatches;  // merges that wrote
    int applied;       // items merged before the pull ended
    bool poisoned;     // the pull ends with poison at item `applied`
};

class PullPages : public SyncEngineTest, public ::testing::WithParamInterface<PageLayout> {};

TEST_P(PullPages, MergeInBatchesAndStopAtTheFirstBadItemWithEverythingBeforeItLanded) {
    const PageLayout& layout = GetParam();
    // With three items to a page, a layout of more than three spans two pages, so a bad item can
    // sit on either page or stop the pull while a later page is waiting.
    log().setPageSize(3);
    int first = 0;
    for (std::size_t i = 0; i < layout.records.size(); ++i) {
        const Bad bad = int(i) == layout.badItem ? layout.bad : Bad::none;
        log().append(kEmail, kOther, sealedItem(syncKey, first, layout.records[i], bad));
        // Ids go on from item to item, so no row overwrites another and the row count equals the
        // sum of the merged items.
        first += layout.records[i];
    }
    auto b = device(QStringLiteral("node-b"));
    int merges = 0;
    // Connected once the device exists and before the pull starts, so the count covers the pull's
    // own writes.
    QObject::connect(b->database.get(), &VellisDatabase::tablesChanged, [&] { ++merges; });

    std::optional<SyncPoisonException> poison;
    // Stays -1 if the pull throws, which cannot be mistaken for a count of items.
    int applied = -1;
    try {
        applied = runTask(b->engine.pull());
    } catch (const SyncPoisonException& error) {
        poison = error;
    }

    int rowsBefore = 0;
    for (int i = 0; i < layout.applied; ++i) rowsBefore += layout.records[std::size_t(i)];
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), rowsBefore);
    EXPECT_EQ(merges, layout.mergeBatches);
    EXPECT_EQ(b->watermarks.pulled, layout.applied);  // cursors run 1, 2, … in this log
    ASSERT_EQ(poison.has_value(), layout.poisoned);
    if (poison) {
        // Cursors start at 1, so the bad item's cursor is one more than the number applied: with
        // four items merged, the fifth is reported as 5.
        EXPECT_EQ(poison->cursor(), layout.applied + 1);
    } else {
        EXPECT_EQ(applied, layout.applied);
    }
}

// Rows 400, 300 and 200 take two merges, since 900 do not fit into one, yet a single item of 1500
// is merged whole. Empty items cause no write but still move the watermark: 0, 10, 0 gives one
// merge and a watermark of 3. With six items of 200 and the fifth bad, the first page merges 600
// rows, the second merges the one good item before the bad one, and 800 rows remain.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PullPages,
    ::testing::Values(
        PageLayout{"FourHundredThreeHundredTwoHundred", {400, 300, 200}, -1, Bad::none, 2, 3, false},
        PageLayout{"LargeChangesetAlone", {1500, 100}, -1, Bad::none, 2, 2, false},
        PageLayout{"EmptyChangesetsCount", {0, 10, 0}, -1, Bad::none, 1, 3, false},
        PageLayout{
            "SixOfTwoHundredBadFifth", {200, 200, 200, 200, 200, 200}, 4, Bad::unknownColumn, 2, 4, true},
        PageLayout{"ThirdUnopenablePrefetchDropped", {200, 200, 200, 200}, 2, Bad::unopenable, 1, 2, true},
        PageLayout{"UnknownTable", {10, 10, 10}, 1, Bad::unknownTable, 1, 1, true},
        PageLayout{"ClockTooFarAhead", {10, 10}, 1, Bad::clockAhead, 1, 1, true},
        PageLayout{"UnknownVersionFirst", {10, 10}, 0, Bad::versionTwo, 0, 0, true}),
    [](const ::testing::TestParamInfo<PageLayout>& info) { return std::string(info.param.name); });

using PullControl = SyncEngineTest;

TEST_F(PullControl, ACancelledPullWritesNothing) {
    log().append(kEmail, kOther, sealedItem(syncKey, 0, 5, Bad::none));
    auto b = device(QStringLiteral("node-b"));
    service.holdNext("GET", "/sync/pull");
    // The test is blocked inside runTask while the pull runs, so the cancel has to come from the
    // event loop. The timer polls every 2 ms until the service is holding the request, then
    // cancels once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (service.heldCount() > 0 && !b->engine.isCancelled()) b->engine.cancel();
    });
    watch.start(2);
    EXPECT_THROW(runTask(b->engine.pull()), SyncApiException);
    service.releaseHeld();
    EXPECT_EQ(b->watermarks.cursorWrites, 0);
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), 0);
    // Cancellation lasts: later operations on the same engine are refused, and with a different
    // exception from the one the interrupted request gave.
    EXPECT_THROW(runTask(b->engine.pull()), SyncCancelledError);
    EXPECT_THROW(runTask(b->engine.push()), SyncCancelledError);
}

TEST_F(PullControl, CancellingWhenAPageLandedLeavesThePrefetchedPageUnmerged) {
    // One item per page makes the first landing fall between the two items. The callback cancels
    // there, so the watermark stays at 1 with the five rows of the first page.
    log().setPageSize(1);
    log().append(kEmail, kOther, sealedItem(syncKey, 0, 5, Bad::none));
    log().append(kEmail, kOther, sealedItem(syncKey, 5, 5, Bad::none));
    auto b = device(QStringLiteral("node-b"));
    b->engine.setOnPageLanded([&] { b->engine.cancel(); });
    EXPECT_ANY_THROW(runTask(b->engine.pull()));
    EXPECT_EQ(b->watermarks.pulled, 1);
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), 5);
}

TEST_F(PullControl, BootstrapSkipsUnreadableSnapshotsAndEndsWhenTheServiceIgnoresBefore) {
    log().addSnapshot(kEmail, 3, kOther, SealedPayloads::sealSnapshot(syncKey, notebooks(0, 4)));
    log().addSnapshot(kEmail, 5, kOther, QStringLiteral("@@unreadable@@"));
    auto b = device(QStringLiteral("node-b"));

    // The service keeps offering snapshot 5 although the second request asks for something older.
    // Seeing it again must end the search after two requests rather than loop for ever.
    log().setIgnoreBefore(true);
    EXPECT_FALSE(runTask(b->engine.bootstrapFromSnapshot()));
    EXPECT_EQ(service.requestsTo("GET", "/sync/bootstrap").size(), 2);
    EXPECT_EQ(b->watermarks.cursorWrites, 0);

    log().setIgnoreBefore(false);
    EXPECT_TRUE(runTask(b->engine.bootstrapFromSnapshot()));
    // Once the service honours the bound, the engine passes over unreadable snapshot 5, asks for
    // one before it and gets snapshot 3, whose cursor becomes the watermark.
    EXPECT_TRUE(service.requestsTo("GET", "/sync/bootstrap").last().query.contains("before=5"));
    EXPECT_EQ(b->watermarks.pulled, 3);
    EXPECT_EQ(b->count(QStringLiteral("notebooks")), 4);
}

TEST_F(PullControl, ABootstrapThatDoesNotReachTheFloorPoisonsThePull) {
    auto b = device(QStringLiteral("node-b"));
    log().setFloor(10);
    EXPECT_FALSE(runTask(b->engine.bootstrapFromSnapshot()));  // nothing on the service
    EXPECT_EQ(b->watermarks.cursorWrites, 0);

    // The snapshot reaches cursor 3 but the log's floor is 10, so the entries in between can be
    // had from neither. The pull reports poison at 3, the point it did reach.
    log().addSnapshot(kEmail, 3, kOther, SealedPayloads::sealSnapshot(syncKey, notebooks(0, 4)));
    try {
        runTask(b->engine.pull());
        ADD_FAILURE() << "the pull succeeded";
    } catch (const SyncPoisonException& poison) {
        EXPECT_EQ(poison.cursor(), 3);
        EXPECT_EQ(poison.error(), QString::fromLatin1(SyncService::kNoSnapshotText));
    }
}

TEST_F(PullControl, CombineCopiesRowsInOrderAndSplitCutsAtSixHundred) {
    const CrdtChangeset combined = SyncService::combineChangesets({notebooks(0, 2), {}, notebooks(2, 1)});
    ASSERT_EQ(combined.size(), 1u);
    EXPECT_EQ(recordCount(combined), 3);
    EXPECT_EQ(std::get<QString>(*combined[0].records[2].find(QStringLiteral("id"))), QStringLiteral("nb-2"));

    CrdtChangeset mixed = notebooks(0, 700);
    // The 1250 rows are cut by count and not by table: 600 notebooks, then the last 100 notebooks
    // with 500 folders, then 50 folders.
    mixed.push_back({QStringLiteral("folders"), notebooks(0, 550)[0].records});
    std::vector<int> sizes;
    for (const CrdtChangeset& part : SyncService::splitChangeset(mixed)) sizes.push_back(recordCount(part));
    EXPECT_EQ(sizes, (std::vector<int>{600, 600, 50}));
    EXPECT_TRUE(SyncService::splitChangeset({}).empty());
}

}  // namespace
}  // namespace vellis::testing
