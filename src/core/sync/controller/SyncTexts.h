#pragma once

namespace vellis::synctexts {

inline constexpr const char* poisoned =
    "Couldn’t read a change synced from another device. Updating Vellis on this device usually fixes this.";
inline constexpr const char* sessionExpired = "Your session expired — sign in again to keep syncing.";
inline constexpr const char* outdated =
    "This version of Vellis is out of date. Update the app to keep syncing.";

}  // namespace vellis::synctexts
