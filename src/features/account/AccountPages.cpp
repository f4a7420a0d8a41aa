/*
 * Ties each account page's argument type to a factory that builds the page's widget on demand. The
 * factories outlive this call: they hold a pointer to the container and their own copy of the
 * environment. Most go into the screen registry, while the change-password page goes through the
 * settings page table.
 */
#include "features/account/AccountPages.h"

#include "features/account/AccountScreens.h"
#include "features/account/pages/ChangePasswordScreen.h"
#include "features/account/pages/DeleteAccountScreen.h"
#include "features/account/pages/RecoverScreen.h"
#include "features/account/pages/RecoveryKeyScreen.h"
#include "features/account/pages/ResetAccountScreen.h"
#include "features/account/pages/SignInScreen.h"
#include "features/settings/SettingsPageTable.h"
#include "router/ScreenRegistry.h"

namespace vellis {

void registerAccountPages(ScreenRegistry& registry, ProviderContainer& container,
                          AccountPageEnvironment environment) {
    // The lambdas capture this pointer by value, so every copy of them refers to the one
    // container.
    ProviderContainer* pages = &container;
    registry.provide<SignInScreenArgs>([pages, environment](const SignInScreenArgs& args) -> QWidget* {
        // The page gets no parent here; it passes to the factory's caller with the returned
        // pointer.
        return new SignInScreen(*pages, environment, args.create);
    });
    registry.provide<RecoveryKeyScreenArgs>(
        [pages, environment](const RecoveryKeyScreenArgs& args) -> QWidget* {
            return new RecoveryKeyScreen(*pages, environment, args);
        });
    registry.provide<RecoverScreenArgs>([pages, environment](const RecoverScreenArgs&) -> QWidget* {
        return new RecoverScreen(*pages, environment);
    });
    registry.provide<ResetAccountScreenArgs>([pages, environment](const ResetAccountScreenArgs&) -> QWidget* {
        return new ResetAccountScreen(*pages, environment);
    });
    // The change-password page is a settings pane's page, routed or in the pane.
    provideSettingsPage(container, SettingsPane::changePassword,
                        [environment](ProviderContainer& owner, bool inPane) -> QWidget* {
                            // Unlike the other factories, this one uses the container handed in by
                            // its caller, and inPane tells the page where it is being shown.
                            return new ChangePasswordScreen(owner, environment, inPane);
                        });
    registry.provide<DeleteAccountScreenArgs>(
        [pages, environment](const DeleteAccountScreenArgs&) -> QWidget* {
            return new DeleteAccountScreen(*pages, environment);
        });
}

}  // namespace vellis
