#!/usr/bin/env bash
# Runs the keyring part of scripts/run-app.sh (--check-keyring) the way a new user's first start
# does: no desktop session, a fresh home folder, a password from the environment. Every first run
# must find its keyring unlocked, and only a wrong password may be called one.
# Exits 77 (skipped) where the keyring daemon or a private session bus is not installed.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-app.sh"
for tool in gnome-keyring-daemon dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One run of the keyring check in the home folder $1 with the password $2; its exit status is
# kept in $status and its whole output (the session bus's own messages included) in $out.
run_check() {
  local home=$1 password=$2
  mkdir -p "$home/run" && chmod 700 "$home/run"
  out="$work/out"
  HOME="$home" XDG_RUNTIME_DIR="$home/run" VELLIS_KEYRING_PASSWORD="$password" \
    timeout 60 env -u DBUS_SESSION_BUS_ADDRESS bash "$script" --check-keyring </dev/null >"$out" 2>&1
  status=$?
}

password='first-run secret 7'
for i in $(seq 1 20); do
  run_check "$work/home$i" "$password"
  if [ "$status" -ne 0 ]; then
    fail "first run $i ended with $status: $(tr '\n' ' ' <"$out")"
  fi
  # Asking the Secret Service before the unlocked daemon has its name makes the bus start a second
  # daemon, which races the first and can answer with a locked keyring.
  if grep -q "Activating service name='org.freedesktop.secrets'" "$out"; then
    fail "first run $i had the bus start a second keyring daemon"
  fi
  if grep -qF "$password" "$out"; then
    fail "first run $i wrote the password into its output"
  fi
done

home="$work/returning"
run_check "$home" "$password"
[ "$status" -eq 0 ] || fail "creating the keyring ended with $status: $(tr '\n' ' ' <"$out")"
run_check "$home" 'not the password'
if [ "$status" -ne 2 ] || ! grep -q 'wrong password' "$out"; then
  fail "a wrong password ended with $status and said: $(tr '\n' ' ' <"$out")"
fi
run_check "$home" "$password"
[ "$status" -eq 0 ] || fail "the right password after a wrong one ended with $status: $(tr '\n' ' ' <"$out")"

[ "$failures" -eq 0 ] && echo "all keyring runs behaved"
[ "$failures" -eq 0 ]
