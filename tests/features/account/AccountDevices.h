#pragma once

#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/PreferencesStoreProvider.h"
#include "core/data/notes/NoteRepository.h"
#include "core/data/notes/NotebookRepository.h"
#include "core/data/notes/SyncHousekeeping.h"
#include "core/sync/AccountController.h"
#include "core/sync/SyncApiException.h"
#include "doubles/InMemorySecretStore.h"
#include "fakes/account_service/LoopbackAccountService.h"
#include "features/notes/providers/NoteStoreProviders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vellis::testing {

// The keychain as the system's answers it: every call finishes on a later turn of the event loop.
class WaitingSecretStore final : public SecretStore {
public:
    QCoro::Task<SecretRead> read(QString key) override {
        co_await suspendFor(5);
        SecretRead answer = co_await items.read(key);
        co_return answer;
    }
    QCoro::Task<SecretStatus> write(QString key, QString value) override {
        co_await suspendFor(5);
        if (key == refusedWrite) co_return SecretStatus::Error;
        const SecretStatus status = co_await items.write(key, value);
        co_return status;
    }
    QCoro::Task<SecretStatus> remove(QString key) override {
        co_await suspendFor(5);
        const SecretStatus status = co_await items.remove(key);
        co_return status;
    }
    InMemorySecretStore items;
    QString refusedWrite;  // writes of this item fail, as a keychain that refuses them would
};

// One device: its own database file, keychain, preferences file and event log.
struct Device {
    explicit Device(LoopbackAccountService& service, const Clock& clock) : service(service), clock(clock) {
        runTask(log.init(folder.path()));
        container.overrideWith(secretStoreProvider, std::static_pointer_cast<SecretStore>(secrets));
        container.overrideWith(preferencesStoreProvider, preferences);
        container.overrideWith(
            dbPathProvider,
            std::function<QCoro::Task<QString>(Ref&)>(
                [path = folder.file("vellis.db")](Ref&) -> QCoro::Task<QString> { co_return path; }));
    }
    ~Device() {
        if (controller) controller->close();
        container.close();
        processEvents();
    }

    // Builds the controller and waits until its restore has published.
    AccountController& start() {
        AccountController::Services services;
        services.secrets = secrets;
        services.preferences = preferences;
        services.housekeeping = [this]() -> QCoro::Task<std::shared_ptr<SyncHousekeeping>> {
            std::shared_ptr<SyncHousekeeping> housekeeping =
                co_await container.future(syncHousekeepingProvider);
            co_return housekeeping;
        };
        services.baseAddress = service.baseAddress();
        services.clock = &clock;
        services.log = &log;
        services.timers = timers;
        controller = std::make_unique<AccountController>(std::move(services));
        controller->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->state().status != AccountStatus::unknown; }));
        return *controller;
    }

    QString logText() {
        log.waitForWrites();
        return QString::fromUtf8(readFileBytes(folder.file(EventLog::currentFileName)));
    }
    bool keychainHolds(const char* item) const { return secrets->items.contains(item); }

    LoopbackAccountService& service;
    const Clock& clock;
    TempFolder folder;
    EventLog log{clock};
    std::shared_ptr<WaitingSecretStore> secrets = std::make_shared<WaitingSecretStore>();
    std::shared_ptr<PreferencesStore> preferences =
        std::make_shared<PreferencesStore>(folder.file("preferences.ini"), log);
    ProviderContainer container;
    // The timers of the controller's stall limit; the event loop's when none.
    TimerFactory* timers = nullptr;
    std::unique_ptr<AccountController> controller;
};

class AccountControllerTest : public ::testing::Test {
protected:
    AccountControllerTest() {
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
    }

    // Signs up on the device and answers the recovery key.
    QString signUp(AccountController& controller, const QString& email, const QString& password) {
        runTask(controller.startEmailVerification(email));
        return runTask(controller.signUp(email, password, AccountBook::emailCode));
    }
    static int statusOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const SyncApiException& error) {
            return error.statusCode();
        }
        return -1;
    }
    static QString stateErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const AccountStateError& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    ManualClock clock;
    LoopbackAccountService service;
    Device a{service, clock};
    Device b{service, clock};
};

}  // namespace vellis::testing
