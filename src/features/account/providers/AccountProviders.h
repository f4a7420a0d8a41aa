#pragma once

#include "base/framework/ProviderContainer.h"
#include "core/sync/AccountController.h"

#include <QPointer>

namespace vellis {

// The account's session and data key for the whole run: built over the keychain, the preferences
// and the note repository, it restores the session in the background as soon as it is read.
extern const Provider<AccountController> accountControllerProvider;

// The controller for a page's request; throws AccountStateError once the program is closing (the
// container gone).
std::shared_ptr<AccountController> readAccountController(const QPointer<ProviderContainer>& container);

}  // namespace vellis
