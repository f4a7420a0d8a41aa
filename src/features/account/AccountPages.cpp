#include "features/account/AccountPages.h"

#include "features/account/AccountScreens.h"
#include "features/account/pages/RecoveryKeyScreen.h"
#include "features/account/pages/SignInScreen.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerAccountPages(ScreenRegistry& registry, ProviderContainer& container,
                          AccountPageEnvironment environment) {
    ProviderContainer* pages = &container;
    registry.provide<SignInScreenArgs>([pages, environment](const SignInScreenArgs& args) -> QWidget* {
        return new SignInScreen(*pages, environment, args.create);
    });
    registry.provide<RecoveryKeyScreenArgs>(
        [pages, environment](const RecoveryKeyScreenArgs& args) -> QWidget* {
            return new RecoveryKeyScreen(*pages, environment, args);
        });
    registry.provideStandIn<RecoverScreenArgs>(QStringLiteral("Recover account"));
    registry.provideStandIn<ResetAccountScreenArgs>(QStringLiteral("Reset account"));
    registry.provideStandIn<DeleteAccountScreenArgs>(QStringLiteral("Delete account"));
}

}  // namespace vellis
