#!/usr/bin/env bash
# Builds the app (installing what is missing first) and starts it.
# - Without a display it runs under a virtual X server (Xvfb).
# - Without a desktop session (no session bus) it runs inside its own D-Bus session with its own
#   Secret Service (gnome-keyring), so the keychain works. That keyring is unlocked with a password
#   from the person running this: typed at the prompt, or given as VELLIS_KEYRING_PASSWORD.
# - With --check-keyring as its only argument it builds nothing and starts no app: it sets up that
#   private session and keyring, checks that the keyring is unlocked, and ends (0 when it is).
set -euo pipefail
cd "$(dirname "$0")/.."
app=build/src/vellis

launch() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-app: no display found; starting Vellis under Xvfb (virtual display)"
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
  fi
  exec "$app" "$@"
}

# Sets keyring_locked to true or false once the keyring daemon owns its name and its login collection
# answers; fails after about ten seconds without that, with the last D-Bus error in keyring_error.
wait_for_unlocked_answer() {
  local attempt reply
  keyring_locked='' keyring_error=''
  for attempt in $(seq 1 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
         grep -q 'boolean true'; then
      if reply=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets \
                   /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
                   string:org.freedesktop.Secret.Collection string:Locked 2>&1); then
        keyring_locked=$(grep -o 'boolean [a-z]*' <<<"$reply" | cut -d' ' -f2 || true)
        [ -n "$keyring_locked" ] && return 0
      fi
      keyring_error=$(head -n 1 <<<"$reply")
    fi
    sleep 0.05
  done
  return 1
}

if [ "${1:-}" = "--in-keyring-session" ]; then
  shift
  check_only=false
  if [ "${1:-}" = "--check-keyring" ]; then
    check_only=true
    shift
  fi
  # Inside the private session bus: start the keyring and unlock it with the password waiting on
  # file descriptor 3 (kept out of every environment, so neither the bus nor the app sees it).
  keyring_env=$(gnome-keyring-daemon --unlock --components=secrets <&3)
  exec 3<&-
  while IFS='=' read -r name value; do
    [[ "$name" =~ ^[A-Z_]+$ ]] && export "$name=$value"
  done <<<"$keyring_env"
  # The daemon prints its settings before it owns the Secret Service name on the bus. A call to that
  # name before then makes the bus start a second daemon on demand, which races this one and can
  # answer for a keyring it did not unlock. So wait for the name first, asking the bus itself (which
  # starts nothing), and only then ask the keyring.
  if ! wait_for_unlocked_answer; then
    echo "run-app: the keyring did not answer whether it is unlocked${keyring_error:+ ($keyring_error)}. Vellis was not started." >&2
    exit 2
  fi
  # The daemon succeeds even with a wrong password and leaves the keyring locked; a locked keyring
  # answers "not found" for items it holds, which would make Vellis create new keys. Refuse that.
  if [ "$keyring_locked" != false ]; then
    echo "run-app: wrong password: the keyring could not be unlocked with it. Vellis was not started." >&2
    exit 2
  fi
  if $check_only; then
    echo "run-app: the keyring is unlocked."
    exit 0
  fi
  launch "$@"
fi

check_keyring=false
if [ "${1:-}" = "--check-keyring" ]; then
  check_keyring=true
else
  bash scripts/build.sh --target vellis
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    launch "$@"
  fi
fi

if [ -z "${VELLIS_KEYRING_PASSWORD+set}" ]; then
  if [ -t 0 ]; then
    read -r -s -p "run-app: no desktop session; password for Vellis's keyring: " VELLIS_KEYRING_PASSWORD
    echo
  else
    echo "run-app: no desktop session (DBUS_SESSION_BUS_ADDRESS is not set) and no terminal to ask on." >&2
    echo "run-app: set VELLIS_KEYRING_PASSWORD to the password of the keyring that holds Vellis's secrets" >&2
    echo "run-app: (any password you choose on the first run), or run this from a terminal." >&2
    exit 2
  fi
fi
if [ -z "$VELLIS_KEYRING_PASSWORD" ]; then
  # An empty password would leave the keyring file, and the secrets in it, unencrypted.
  echo "run-app: the keyring password must not be empty." >&2
  exit 2
fi
if $check_keyring; then
  echo "run-app: checking the keyring of a private D-Bus session"
else
  echo "run-app: no desktop session; starting Vellis in its own D-Bus session with a keyring"
fi
password=$VELLIS_KEYRING_PASSWORD
unset VELLIS_KEYRING_PASSWORD
exec 3< <(printf '%s' "$password")
unset password
exec dbus-run-session -- bash "$0" --in-keyring-session "$@"
