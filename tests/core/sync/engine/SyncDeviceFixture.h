#pragma once

#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/data/database/VellisDatabase.h"
#include "core/data/notes/NoteRepositories.h"
#include "core/sync/SyncApi.h"
#include "core/sync/codec/SealedPayloads.h"
#include "core/sync/crypto/SyncCrypto.h"
#include "core/sync/engine/SyncService.h"
#include "core/sync/engine/SyncWatermarks.h"
#include "fakes/account_service/LoopbackAccountService.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vellis::testing {

// The engine's watermarks held in memory, as the sync store keeps them in preferences.
class MemoryWatermarks final : public SyncWatermarks {
public:
    qint64 lastPulledCursor() const override { return pulled; }
    void setLastPulledCursor(qint64 cursor) override {
        pulled = cursor;
        ++cursorWrites;
    }
    qint64 lastPushCursor() const override { return pushCursor; }
    void setLastPushCursor(qint64 cursor) override { pushCursor = cursor; }
    std::optional<Hlc> lastPushedHlc() const override { return pushedHlc; }
    void setLastPushedHlc(const Hlc& clock) override { pushedHlc = clock; }

    qint64 pulled = 0;
    qint64 pushCursor = 0;
    std::optional<Hlc> pushedHlc;
    int cursorWrites = 0;
};

// One device: its own encrypted database file, note store, watermarks, client and engine, signed
// in to the shared loopback service.
struct SyncDevice {
    // Without a client or an address in `options`, the engine uses `api`, a client of the service.
    SyncDevice(LoopbackAccountService& service, const QString& nodeId, const QString& token,
               const SecretBytes& dataKey, SyncServiceOptions options = {})
        : database(runTask(VellisDatabase::open(QStringLiteral("device-key-") + nodeId, nodeId,
                                                folder.file(QStringLiteral("vellis.db"))))),
          store(*database),
          repository(*store.notes),
          notebookRepository(*store.notebooks),
          trashRepository(*store.trash),
          noteSearch(*store.search),
          housekeeping(*store.housekeeping),
          api(std::make_shared<SyncApi>(service.baseAddress())),
          engine(*database, housekeeping, watermarks, tokenProvider(token), dataKey,
                 withClient(options, api)) {}

    static SyncServiceOptions withClient(SyncServiceOptions options, const std::shared_ptr<SyncApi>& api) {
        if (!options.api && options.baseAddress.isEmpty()) options.api = api;
        return options;
    }

    // A token that arrives after a real wait, as a refresh would.
    static SyncService::TokenProvider tokenProvider(QString token) {
        return [token]() -> QCoro::Task<QString> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await timer;
            co_return QString(token);
        };
    }

    std::vector<SqlRow> rows(const QString& sql) {
        return database->runBlocking([&](SqlCrdt& crdt) { return crdt.query(sql); });
    }
    int count(const QString& table) {
        return int(
            rows(QStringLiteral("SELECT count(*) AS n FROM ") + table).at(0).integer(QStringLiteral("n")));
    }

    TempFolder folder;
    std::unique_ptr<VellisDatabase> database;
    NoteRepositories store;
    NoteRepository& repository;
    NotebookRepository& notebookRepository;
    TrashRepository& trashRepository;
    NoteSearch& noteSearch;
    SyncHousekeeping& housekeeping;
    MemoryWatermarks watermarks;
    std::shared_ptr<SyncApi> api;
    SyncService engine;
};

// A loopback service with one signed-up account, and devices that share its data key.
class SyncEngineTest : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ada@example.com");

    SyncEngineTest() : dataKey(SyncCrypto::randomKey()), syncKey(SyncCrypto::deriveSek(dataKey)) {
        SyncApi client(service.baseAddress());
        runTask(client.startEmailVerification(kEmail));
        token = runTask(client.registerAccount({kEmail, QStringLiteral("auth"), QStringLiteral(R"({"v":1})"),
                                                QStringLiteral("dek"), QStringLiteral("dek-recovery"),
                                                QStringLiteral("recovery-hash"),
                                                QString::fromLatin1(AccountBook::emailCode)}))
                    .token;
    }

    std::unique_ptr<SyncDevice> device(const QString& nodeId, SyncServiceOptions options = {}) {
        return std::make_unique<SyncDevice>(service, nodeId, token, dataKey, std::move(options));
    }

    SyncLog& log() { return service.syncLog(); }

    LoopbackAccountService service;
    SecretBytes dataKey;
    SecretBytes syncKey;
    QString token;
};

}  // namespace vellis::testing
