#include "features/account/AccountPages.h"

#include "features/account/AccountScreens.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerAccountPages(ScreenRegistry& registry) {
    registry.provide<SignInScreenArgs>([](const SignInScreenArgs& args) {
        return ScreenRegistry::standInPage(args.create ? QStringLiteral("Create account")
                                                       : QStringLiteral("Sign in"));
    });
    registry.provideStandIn<RecoveryKeyScreenArgs>(QStringLiteral("Recovery key"));
    registry.provideStandIn<RecoverScreenArgs>(QStringLiteral("Recover account"));
    registry.provideStandIn<ResetAccountScreenArgs>(QStringLiteral("Reset account"));
    registry.provideStandIn<DeleteAccountScreenArgs>(QStringLiteral("Delete account"));
}

}  // namespace vellis
