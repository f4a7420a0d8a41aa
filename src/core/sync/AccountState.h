#pragma once

#include <QString>

namespace vellis {

// unknown: the keychain has not been read yet.
enum class AccountStatus { unknown, signedOut, signedIn };

// Replaced whole on every change. The e-mail is set only while signed in.
struct AccountState {
    AccountStatus status = AccountStatus::unknown;
    QString email;
    bool operator==(const AccountState&) const = default;
};

}  // namespace vellis
