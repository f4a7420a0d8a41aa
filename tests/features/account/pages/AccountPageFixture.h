#pragma once

#include "ManualClock.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "core/sync/AccountController.h"
#include "features/account/AccountDevices.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountField.h"
#include "features/account/pages/AccountPageEnvironment.h"
#include "features/account/providers/AccountProviders.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/FilePicker.h"
#include "router/AppRouterProvider.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vellis::testing {

// An account page's world: the real account controller of a fresh container (in-memory keychain
// that answers later, a private preferences file) against the loopback service, the router at
// the library, time on a manual clock, and a clipboard and a save dialog that answer after a
// real wait.
class AccountPageFixture : public ::testing::Test {
public:
    static constexpr const char* email = "ann@example.com";
    static constexpr const char* password = "correct horse";

    AccountPageFixture() {
        service.accounts().setClock([this] { return clock.nowMs() / 1000; });
        AccountController::Services services;
        services.secrets = device.secrets;
        services.preferences = device.preferences;
        services.housekeeping = [this]() -> QCoro::Task<std::shared_ptr<SyncHousekeeping>> {
            std::shared_ptr<SyncHousekeeping> housekeeping =
                co_await device.container.future(syncHousekeepingProvider);
            co_return housekeeping;
        };
        services.baseAddress = service.baseAddress();
        services.clock = &clock;
        services.log = &device.log;
        services.timers = &stallTimers;
        controller = std::make_shared<AccountController>(std::move(services));
        container().overrideWith(accountControllerProvider, controller);
        controller->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller->state().status != AccountStatus::unknown; }));

        auto picker = std::make_shared<FilePicker>();
        picker->pickSavePath = [this](QWidget*, QString suggested) -> QCoro::Task<std::optional<QString>> {
            proposedFileNames << suggested;
            co_await suspendFor(20);
            ++answeredSaveDialogs;
            co_return std::optional<QString>(savePath);
        };
        container().overrideWith(filePickerProvider, picker);

        environment.timers = &clock;
        environment.clock = &clock;
        environment.copyToClipboard = [this](QString text) -> QCoro::Task<> {
            co_await suspendFor(20);
            clipboard << text;
        };
        router()->go(LibraryScreenArgs{});
    }
    ~AccountPageFixture() override { controller->close(); }

    ProviderContainer& container() { return device.container; }
    std::shared_ptr<AppRouter> router() { return container().read(appRouterProvider); }
    const Destination& destination() { return router()->destination(); }

    // An account made on another device, so that this one starts signed out.
    void registerElsewhere(const QString& address = email, const QString& secret = password) {
        Device other(service, clock);
        AccountController& elsewhere = other.start();
        runTask(elsewhere.startEmailVerification(address));
        runTask(elsewhere.signUp(address, secret, AccountBook::emailCode));
    }

    // An account made on this device, which is then signed in to it; answers the recovery key.
    QString signUpHere(const QString& address = email, const QString& secret = password) {
        runTask(controller->startEmailVerification(address));
        return runTask(controller->signUp(address, secret, AccountBook::emailCode));
    }
    // Signs in on a device of its own and answers the data key it unwrapped.
    SecretBytes dataKeyElsewhere(const QString& address, const QString& secret) {
        Device other(service, clock);
        AccountController& elsewhere = other.start();
        runTask(elsewhere.signIn(address, secret));
        return *elsewhere.dek();
    }

    // An answer cut short: the call fails as if nothing had come back (status 0).
    static ServiceAnswer cutShort() {
        ServiceAnswer answer = ServiceAnswer::json(200, R"({"token":"a)");
        answer.announcedLength = 400;
        return answer;
    }

    static void type(AccountField* field, const QString& text) {
        field->edit()->setFocus();
        field->setText(text);
    }
    // Runs the loop until the page's request is over (or 15 s have passed).
    template <class Page>
    static bool settle(Page& page) {
        return QTest::qWaitFor([&] { return !page.busy(); }, 15000);
    }
    // Lets the wait after a successful submit run out.
    void finishAutofillCommit() {
        processEvents();
        clock.advance(500);
        processEvents();
    }

    ManualClock clock;
    // The account calls' stall limit runs on timers of its own, apart from the page's.
    ManualClock stallTimers;
    LoopbackAccountService service;
    Device device{service, clock};
    std::shared_ptr<AccountController> controller;
    AccountPageEnvironment environment;
    QStringList clipboard;
    QStringList proposedFileNames;
    std::optional<QString> savePath;
    int answeredSaveDialogs = 0;
};

}  // namespace vellis::testing
