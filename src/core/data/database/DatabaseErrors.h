#pragma once

#include "base/framework/VellisError.h"

namespace vellis {

// The database file or its folder could not be prepared for opening.
VELLIS_DECLARE_ERROR(DatabaseOpenError, VellisError);

// An unreadable database could not be moved out of the way; it stays where it was.
VELLIS_DECLARE_ERROR(DatabaseRecoveryError, VellisError);

// The keychain could not be read or written. Never a reason to make a new secret.
VELLIS_DECLARE_ERROR(KeychainError, VellisError);

}  // namespace vellis
