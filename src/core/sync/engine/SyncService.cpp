#include "core/sync/engine/SyncService.h"

#include "base/framework/TimerFactory.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/sync/codec/SealedPayloads.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "core/sync/engine/ChangesetBatches.h"
#include "core/sync/engine/SyncPoisonException.h"
#include "replication/HlcErrors.h"
#include "replication/MergeError.h"

namespace vellis {
namespace cb = changeset_batches;
namespace {

std::shared_ptr<SyncApi> ownClient(const SyncServiceOptions& given) {
    SyncApiOptions options;
    options.transferTimeout = SyncService::kStallTimeout;
    options.timers = given.timers;
    return std::make_shared<SyncApi>(
        given.baseAddress.isEmpty() ? SyncApi::builtInBaseAddress() : given.baseAddress, options);
}

// What the database read for a push.
struct PushRead {
    Hlc canonical;
    CrdtChangeset own;
    CrdtChangeset others;
};

}  // namespace

SyncService::SyncService(VellisDatabase& database, SyncHousekeeping& housekeeping, SyncWatermarks& store,
                         TokenProvider tokenProvider, SecretBytes dataKey, SyncServiceOptions options)
    : _database(database),
      _housekeeping(housekeeping),
      _store(store),
      _tokenProvider(std::move(tokenProvider)),
      _dataKey(std::move(dataKey)),
      _api(options.api ? options.api : ownClient(options)),
      _deviceName(std::move(options.deviceName)),
      _clock(options.clock ? *options.clock : SystemClock::instance()),
      _timers(options.timers ? *options.timers : QtTimerFactory::instance()) {}

SyncService::~SyncService() = default;

void SyncService::cancel() {
    _cancelled = true;
    _api->close();
}

void SyncService::checkNotCancelled() const {
    if (_cancelled) throw SyncCancelledError(QStringLiteral("sync was cancelled"));
}

const SecretBytes& SyncService::syncKey() {
    if (!_syncKey) _syncKey = SyncCrypto::deriveSek(_dataKey);
    return *_syncKey;
}

QCoro::Task<Hlc> SyncService::canonicalTime() {
    co_return co_await _database.run([](SqlCrdt& crdt) { return crdt.canonicalTime(); });
}

QCoro::Task<QString> SyncService::readNodeId() {
    co_return co_await _database.run([](SqlCrdt& crdt) { return crdt.nodeId(); });
}

QCoro::Task<SyncPullPage> SyncService::fetchPage(qint64 after, std::optional<QString> excludeDevice) {
    // Copies: a prefetch may still run after the pull that started it gave up on it.
    std::shared_ptr<SyncApi> api = _api;
    TokenProvider tokens = _tokenProvider;
    const QString token = co_await tokens();
    co_return co_await api->pull(after, std::move(excludeDevice), token);
}

QCoro::Task<std::optional<QString>> SyncService::mergeCopy(CrdtChangeset changeset) {
    checkNotCancelled();
    std::optional<QString> refused;
    try {
        co_await _database.run(
            [changeset = std::move(changeset)](SqlCrdt& crdt) mutable { crdt.merge(changeset); });
    } catch (const MergeError& error) {
        refused = error.message();
    } catch (const ClockDriftException& error) {
        refused = error.message();
    } catch (const DuplicateNodeException& error) {
        refused = error.message();
    } catch (const OverflowException& error) {
        refused = error.message();
    } catch (const ChangesetFormatException& error) {
        refused = error.message();
    }
    co_return refused;
}

QCoro::Task<> SyncService::yieldWhenDue() {
    if (_clock.nowMs() - _lastYieldMs < kYieldAfterMs) co_return;
    co_await sleepFor(_timers, 0);
    _lastYieldMs = _clock.nowMs();
}

QCoro::Task<> SyncService::landPage(QSet<QString> touched, qint64 cursor, int landed, bool includeOwn) {
    checkNotCancelled();
    if (!touched.isEmpty()) co_await _housekeeping.rebuildFtsForNotes(touched.values());
    checkNotCancelled();
    _store.setLastPulledCursor(cursor);
    if (!includeOwn && landed > 0 && _onPageLanded) _onPageLanded();
}

QCoro::Task<> SyncService::push(std::optional<Hlc> skipOwnRowsThrough, std::optional<Hlc> othersThrough) {
    checkNotCancelled();
    const std::optional<Hlc> watermark = _store.lastPushedHlc();
    PushRead read = co_await _database.run([watermark, othersThrough](SqlCrdt& crdt) {
        PushRead result{crdt.canonicalTime(), crdt.getChangeset(crdt.nodeId(), watermark), {}};
        if (othersThrough)
            result.others = cb::othersRowsThrough(crdt.getChangeset(), crdt.nodeId(), *othersThrough);
        return result;
    });
    CrdtChangeset own = skipOwnRowsThrough ? cb::dropRowsThrough(read.own, *skipOwnRowsThrough) : read.own;
    const CrdtChangeset changeset = cb::combine({own, read.others}, 0, 2);
    if (skipOwnRowsThrough && changeset.empty()) {
        checkNotCancelled();
        _store.setLastPushedHlc(read.canonical);
        co_return;
    }
    if (recordCount(changeset) == 0) co_return;

    const QString ciphertext = co_await SealedPayloads::sealChangesetOffMain(syncKey(), changeset);
    checkNotCancelled();
    const QString token = co_await _tokenProvider();
    checkNotCancelled();
    const qint64 cursor = co_await _api->push(ciphertext, read.canonical.nodeId(), _deviceName, token);
    checkNotCancelled();
    if (cursor > _store.lastPushCursor()) _store.setLastPushCursor(cursor);
    std::optional<Hlc> pushedThrough = cb::maxModified(changeset);
    if (skipOwnRowsThrough && (!pushedThrough || read.canonical > *pushedThrough))
        pushedThrough = read.canonical;
    if (pushedThrough) _store.setLastPushedHlc(*pushedThrough);
}

QCoro::Task<int> SyncService::pull(bool includeOwn) {
    checkNotCancelled();
    const QString nodeId = co_await readNodeId();
    const SecretBytes key = syncKey();
    qint64 cursor = _store.lastPulledCursor();
    _lastYieldMs = _clock.nowMs();
    _snapshotDue = false;
    const std::optional<QString> excludeDevice = includeOwn ? std::nullopt : std::optional<QString>(nodeId);

    SyncPullPage page = co_await fetchPage(cursor, excludeDevice);
    int applied = 0;
    bool bootstrapped = false;
    while (true) {
        if (page.bootstrapRequired) {
            if (bootstrapped) throw SyncPoisonException(cursor, QString::fromLatin1(kNoSnapshotText));
            const bool restored = co_await bootstrapFromSnapshot();
            if (!restored) throw SyncPoisonException(cursor, QString::fromLatin1(kNoSnapshotText));
            cursor = _store.lastPulledCursor();
            page = co_await fetchPage(cursor, excludeDevice);
            bootstrapped = true;
            continue;
        }
        if (page.items.isEmpty()) break;

        std::optional<QCoro::Task<SyncPullPage>> next;
        if (page.hasMore) next.emplace(fetchPage(page.items.last().cursor, excludeDevice));

        QStringList texts;
        for (const SyncLogItem& item : page.items) texts.append(item.ciphertext);
        const OpenedPage opened = co_await SealedPayloads::openPageOffMain(key, texts);
        for (const CrdtChangeset& changeset : opened.changesets)
            _restoredOwnThrough = cb::newestOwnClock(changeset, nodeId, _restoredOwnThrough);

        QSet<QString> touched;
        int landed = 0;
        std::size_t begin = 0;
        while (begin < opened.changesets.size()) {
            const std::size_t end = cb::batchEnd(opened.changesets, begin);
            const std::optional<QString> batchError =
                co_await mergeCopy(cb::combine(opened.changesets, begin, end));
            if (!batchError) {
                for (std::size_t i = begin; i < end; ++i)
                    cb::collectTouchedNoteIds(opened.changesets[i], touched);
                landed += int(end - begin);
                applied += int(end - begin);
                cursor = std::max(cursor, page.items[qsizetype(end - 1)].cursor);
                co_await yieldWhenDue();
                begin = end;
                continue;
            }
            // One of them is refused: merge them one by one to land everything before it.
            for (std::size_t i = begin; i < end; ++i) {
                const std::optional<QString> error =
                    co_await mergeCopy(cb::combine(opened.changesets, i, i + 1));
                if (error) {
                    next.reset();
                    co_await landPage(touched, cursor, landed, includeOwn);
                    throw SyncPoisonException(page.items[qsizetype(i)].cursor, *error);
                }
                cb::collectTouchedNoteIds(opened.changesets[i], touched);
                cursor = std::max(cursor, page.items[qsizetype(i)].cursor);
                ++landed;
                ++applied;
            }
            begin = end;
        }
        if (opened.error) {
            next.reset();
            co_await landPage(touched, cursor, landed, includeOwn);
            throw SyncPoisonException(page.items[qsizetype(opened.changesets.size())].cursor, *opened.error);
        }
        co_await landPage(touched, cursor, landed, includeOwn);
        if (!next) break;
        QCoro::Task<SyncPullPage> waiting = std::move(*next);
        next.reset();
        page = co_await std::move(waiting);
    }
    _snapshotDue = page.snapshotDue;
    co_return applied;
}

QCoro::Task<bool> SyncService::bootstrapFromSnapshot() {
    checkNotCancelled();
    const QString nodeId = co_await readNodeId();
    const SecretBytes key = syncKey();
    std::optional<qint64> before;
    std::optional<SyncLogItem> item;
    CrdtChangeset snapshot;
    while (true) {
        checkNotCancelled();
        const QString token = co_await _tokenProvider();
        item = co_await _api->getBootstrap(before, nodeId, token);
        if (!item) co_return false;
        // A service that ignores "before" would answer the same snapshot for ever.
        if (before && item->cursor >= *before) co_return false;
        bool opened = false;
        try {
            snapshot = co_await SealedPayloads::openSnapshotOffMain(key, item->ciphertext);
            opened = true;
        } catch (const std::exception&) {
            // Unreadable: look for an older one.
        }
        if (opened) break;
        before = item->cursor;
    }

    _lastYieldMs = _clock.nowMs();
    QSet<QString> touched;
    _restoredOwnThrough = cb::newestOwnClock(snapshot, nodeId, _restoredOwnThrough);
    for (CrdtChangeset& part : cb::split(snapshot)) {
        cb::collectTouchedNoteIds(part, touched);
        checkNotCancelled();
        co_await _database.run([part = std::move(part)](SqlCrdt& crdt) mutable { crdt.merge(part); });
        co_await yieldWhenDue();
    }
    checkNotCancelled();
    if (!touched.isEmpty()) co_await _housekeeping.rebuildFtsForNotes(touched.values());
    checkNotCancelled();
    if (item->cursor > _store.lastPulledCursor()) _store.setLastPulledCursor(item->cursor);
    co_return true;
}

QCoro::Task<int> SyncService::syncNow() {
    co_await push();
    const int applied = co_await pull();
    if (_snapshotDue) co_await maybeWriteSnapshot();
    co_return applied;
}

QCoro::Task<> SyncService::maybeWriteSnapshot() {
    if (_snapshotInFlight) co_return;
    _snapshotInFlight = true;
    try {
        co_await writeSnapshot();
    } catch (const std::exception&) {
        // A snapshot is an optimisation for new devices; the next due one is tried again.
    }
    _snapshotInFlight = false;
}

QCoro::Task<> SyncService::writeSnapshot() {
    const qint64 covering = std::max(_store.lastPulledCursor(), _store.lastPushCursor());
    if (covering < 1) co_return;
    checkNotCancelled();
    struct FullRead {
        QString nodeId;
        CrdtChangeset rows;
    };
    FullRead full =
        co_await _database.run([](SqlCrdt& crdt) { return FullRead{crdt.nodeId(), crdt.getChangeset()}; });
    if (recordCount(full.rows) == 0) co_return;
    const QString ciphertext = co_await SealedPayloads::sealSnapshotOffMain(syncKey(), std::move(full.rows));
    checkNotCancelled();
    const QString token = co_await _tokenProvider();
    checkNotCancelled();
    co_await _api->pushSnapshot(ciphertext, covering, full.nodeId, token);
}

CrdtChangeset SyncService::combineChangesets(const std::vector<CrdtChangeset>& changesets) {
    return cb::combine(changesets, 0, changesets.size());
}

std::vector<CrdtChangeset> SyncService::splitChangeset(const CrdtChangeset& changeset) {
    return cb::split(changeset);
}

}  // namespace vellis
