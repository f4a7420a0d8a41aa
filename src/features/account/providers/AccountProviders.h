#pragma once

#include "core/framework/ProviderContainer.h"
#include "core/sync/AccountController.h"

namespace vellis {

// The account's session and data key for the whole run: built over the keychain, the preferences
// and the note repository, it restores the session in the background as soon as it is read.
extern const Provider<AccountController> accountControllerProvider;

}  // namespace vellis
