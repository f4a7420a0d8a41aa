#pragma once

// HKDF info labels, one per purpose. Every device of an account derives its keys with these
// exact bytes: changing one cuts every device off the data sealed under the old key, so a new
// scheme gets a new version suffix and the old labels stay readable.
namespace vellis::keylabels {

inline constexpr char auth[] = "vellis-auth-v1";
inline constexpr char wrap[] = "vellis-wrap-v1";
inline constexpr char recoveryWrap[] = "vellis-recovery-wrap-v1";
inline constexpr char recoveryAuth[] = "vellis-recovery-auth-v1";
inline constexpr char sync[] = "vellis-sync-v1";
inline constexpr char audio[] = "vellis-audio-v1";
inline constexpr char settings[] = "vellis-settings-v1";

}  // namespace vellis::keylabels
