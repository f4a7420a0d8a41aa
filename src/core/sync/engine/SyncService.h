#pragma once

#include "base/framework/Clock.h"
#include "base/framework/TimerFactory.h"
#include "core/sync/SyncApi.h"
#include "core/sync/crypto/SecretBytes.h"
#include "core/sync/engine/SyncEngine.h"
#include "core/sync/engine/SyncWatermarks.h"
#include "replication/CrdtChangeset.h"
#include "replication/Hlc.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellis {

class SyncHousekeeping;
class VellisDatabase;

// The operation ended because cancel() was called; nothing was written after that.
VELLIS_DECLARE_ERROR(SyncCancelledError, VellisError);

struct SyncServiceOptions {
    // When empty, the engine makes its own client of baseAddress (the built-in service address
    // when that is empty too), with the stall limit.
    std::shared_ptr<SyncApi> api;
    QUrl baseAddress;
    std::optional<QString> deviceName;
    // The stopwatch of the event-loop yields.
    const Clock* clock = nullptr;
    // The yields and the stall limit of the engine's own client; the event loop's when none.
    TimerFactory* timers = nullptr;
};

// Moves changes between the note database and the account service's sync log: pushes this
// device's rows as sealed changesets, pulls and merges other devices' changesets page by page,
// starts from a snapshot when the log no longer reaches back far enough, and writes snapshots
// when the service asks. It has no timers and no status; its caller decides when it runs, one
// operation at a time. The engine must outlive its running operations; cancel() ends them soon.
class SyncService final : public SyncEngine {
public:
    using TokenProvider = std::function<QCoro::Task<QString>()>;

    static constexpr qint64 kYieldAfterMs = 24;
    // A request that moves no bytes this long counts as a network failure.
    static constexpr std::chrono::seconds kStallTimeout = kServiceStallLimit;
    static constexpr const char* kNoSnapshotText = "no readable snapshot above the server GC floor";

    SyncService(VellisDatabase& database, SyncHousekeeping& housekeeping, SyncWatermarks& store,
                TokenProvider tokenProvider, SecretBytes dataKey, SyncServiceOptions options = {});
    ~SyncService() override;
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Sends this node's rows changed after the pushed-clock watermark. Own rows with a clock not
    // later than skipOwnRowsThrough are left out; rows of other nodes whose modified clock is not
    // later than othersThrough are sent too.
    QCoro::Task<> push(std::optional<Hlc> skipOwnRowsThrough = std::nullopt,
                       std::optional<Hlc> othersThrough = std::nullopt) override;
    // The number of changesets merged. Throws SyncPoisonException for an item that cannot be
    // opened or merged, after everything before it landed.
    QCoro::Task<int> pull(bool includeOwn = false) override;
    // Whether a snapshot was merged.
    QCoro::Task<bool> bootstrapFromSnapshot() override;
    // push, pull, then a snapshot when the service asked for one; the pull's count.
    QCoro::Task<int> syncNow() override;
    // Uploads the whole database as a snapshot; failures are swallowed.
    QCoro::Task<> maybeWriteSnapshot() override;

    static CrdtChangeset combineChangesets(const std::vector<CrdtChangeset>& changesets);
    static std::vector<CrdtChangeset> splitChangeset(const CrdtChangeset& changeset);

    // The newest clock of this node's own rows that came back from the service.
    std::optional<Hlc> restoredOwnThrough() const override { return _restoredOwnThrough; }
    QCoro::Task<Hlc> canonicalTime() override;
    bool snapshotDue() const { return _snapshotDue; }
    // Run after a pull page landed at least one changeset (not for includeOwn pulls).
    void setOnPageLanded(std::function<void()> callback) override { _onPageLanded = std::move(callback); }

    // From now on nothing is merged, landed or written, and the client is closed so a request in
    // flight ends at once. Running operations end with SyncCancelledError or the client's error.
    void cancel() override;
    bool isCancelled() const { return _cancelled; }

private:
    QCoro::Task<QString> readNodeId();
    const SecretBytes& syncKey();
    QCoro::Task<SyncPullPage> fetchPage(qint64 after, std::optional<QString> excludeDevice);
    // The merge error's text, or nothing when the merge succeeded.
    QCoro::Task<std::optional<QString>> mergeCopy(CrdtChangeset changeset);
    QCoro::Task<> landPage(QSet<QString> touched, qint64 cursor, int landed, bool includeOwn);
    QCoro::Task<> yieldWhenDue();
    QCoro::Task<> writeSnapshot();
    void checkNotCancelled() const;

    VellisDatabase& _database;
    SyncHousekeeping& _housekeeping;
    SyncWatermarks& _store;
    TokenProvider _tokenProvider;
    SecretBytes _dataKey;
    std::optional<SecretBytes> _syncKey;
    std::shared_ptr<SyncApi> _api;
    std::optional<QString> _deviceName;
    const Clock& _clock;
    TimerFactory& _timers;

    std::function<void()> _onPageLanded;
    bool _snapshotDue = false;
    bool _snapshotInFlight = false;
    bool _cancelled = false;
    std::optional<Hlc> _restoredOwnThrough;
    qint64 _lastYieldMs = 0;
};

}  // namespace vellis
