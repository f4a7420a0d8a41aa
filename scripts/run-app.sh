#!/usr/bin/env bash
# Builds the app (installing what is missing first) and starts it.
# - Without a display it runs under a virtual X server (Xvfb).
# - Without a desktop session (no session bus) it runs inside its own D-Bus session with its own
#   Secret Service (gnome-keyring), so the keychain works. That keyring is unlocked with a password
#   from the person running this: typed at the prompt, or given as VELLIS_KEYRING_PASSWORD.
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

if [ "${1:-}" = "--in-keyring-session" ]; then
  shift
  # Inside the private session bus: start the keyring and unlock it with the password waiting on
  # file descriptor 3 (kept out of every environment, so neither the bus nor the app sees it).
  keyring_env=$(gnome-keyring-daemon --unlock --components=secrets <&3)
  exec 3<&-
  while IFS='=' read -r name value; do
    [[ "$name" =~ ^[A-Z_]+$ ]] && export "$name=$value"
  done <<<"$keyring_env"
  # The daemon succeeds even with a wrong password and leaves the keyring locked; a locked keyring
  # answers "not found" for items it holds, which would make Vellis create new keys. Refuse that.
  locked=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets \
             /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
             string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null | grep -o 'boolean [a-z]*' || true)
  if [ "$locked" != "boolean false" ]; then
    echo "run-app: the keyring could not be unlocked (wrong password?). Vellis was not started." >&2
    exit 2
  fi
  launch "$@"
fi

bash scripts/build.sh --target vellis

if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  launch "$@"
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
echo "run-app: no desktop session; starting Vellis in its own D-Bus session with a keyring"
password=$VELLIS_KEYRING_PASSWORD
unset VELLIS_KEYRING_PASSWORD
exec 3< <(printf '%s' "$password")
unset password
exec dbus-run-session -- bash "$0" --in-keyring-session "$@"
