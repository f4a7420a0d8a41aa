/*
 * Argument types that select an account page and carry what it needs to open. Factories are
 * registered by type, so a page without inputs still has its own struct. The defaulted equality
 * compares the data members: two values of a struct without any are equal, while another flag, key
 * or flow makes a difference.
 */
#pragma once

#include "router/Destination.h"

#include <QString>

namespace vellis {

// The account pages, with their arguments. Each covers the window.

struct SignInScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    bool create = false;  // create an account instead of signing in
    bool operator==(const SignInScreenArgs&) const = default;
};

enum class RecoveryKeyFlow { signup, regenerate, reset };

struct RecoveryKeyScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    // Part of the equality, so the same flow with a new key counts as a different destination.
    QString recoveryKey;
    RecoveryKeyFlow flow = RecoveryKeyFlow::signup;
    bool operator==(const RecoveryKeyScreenArgs&) const = default;
};
struct RecoverScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    bool operator==(const RecoverScreenArgs&) const = default;
};
struct ResetAccountScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    bool operator==(const ResetAccountScreenArgs&) const = default;
};
struct DeleteAccountScreenArgs {
    static constexpr NavigatorId navigator = NavigatorId::root;
    bool operator==(const DeleteAccountScreenArgs&) const = default;
};

}  // namespace vellis
