#include "features/account/providers/AccountProviders.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "features/notes/providers/NoteStoreProviders.h"

namespace vellis {

namespace {

QCoro::Task<std::shared_ptr<SyncHousekeeping>> startedHousekeeping(QPointer<ProviderContainer> container) {
    if (!container) throw AccountStateError(QStringLiteral("the program is closing"));
    std::shared_ptr<SyncHousekeeping> housekeeping = co_await container->future(syncHousekeepingProvider);
    co_return housekeeping;
}

}  // namespace

const Provider<AccountController> accountControllerProvider{
    "accountController", [](Ref& ref) {
        AccountController::Services services;
        services.secrets = ref.watch(secretStoreProvider);
        services.preferences = ref.watch(preferencesStoreProvider);
        services.housekeeping = [container = QPointer<ProviderContainer>(&ref.container())] {
            return startedHousekeeping(container);
        };
        services.baseAddress = SyncApi::builtInBaseAddress();
        auto controller = std::make_shared<AccountController>(std::move(services));
        ref.onDispose([weak = std::weak_ptr<AccountController>(controller)] {
            if (const auto held = weak.lock()) held->close();
        });
        controller->start();
        return controller;
    }};

std::shared_ptr<AccountController> readAccountController(const QPointer<ProviderContainer>& container) {
    if (!container) throw AccountStateError(QStringLiteral("the program is closing"));
    return container->read(accountControllerProvider);
}

}  // namespace vellis
