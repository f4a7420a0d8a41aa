#!/usr/bin/env bash
# Starts an installed program the way a desktop does, on a home of its own, and checks what the
# desktop sees of it: its main window maps, carries the icon in every drawn size, and has the
# window class the desktop entry names, so the desktop matches the window to the entry.
# Run it on a display (check-install.sh gives it a virtual one).
# Usage: launch-installed.sh <prefix> <application id> <empty folder for the home>
set -euo pipefail
prefix=$1
app_id=$2
home=$3
fail() { echo "launch-installed: $*" >&2; exit 1; }

mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
# No session bus and no developer settings; every outside request (the launch's update check)
# goes to a proxy on a closed loopback port and fails at once.
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u VELLIS_FONT_DIR \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" \
    http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=localhost,127.0.0.1 \
    "$prefix/bin/vellis" >"$home/output.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
ended() { cat "$home/output.log" >&2; fail "the installed program ended at start"; }

# The main window, named after the program (the class is the second of WM_CLASS's two words).
window=
for _ in $(seq 300); do
  window=$(xwininfo -root -tree | awk '/^ *0x[0-9a-f]+ "Vellis": \("[^"]*" "[^"]*"\)/ {print $1; exit}')
  [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable' && break
  window=
  kill -0 "$pid" 2>/dev/null || ended
  sleep 0.1
done
[ -n "$window" ] || fail "no window of the installed program came up within 30 s"

wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$app_id.desktop")
echo "window class: $wm_class"
[ "$wm_class" = "$entry_class" ] ||
  fail "the window's class \"$wm_class\" is not the desktop entry's StartupWMClass \"$entry_class\""

# _NET_WM_ICON holds the icon's images one after another: width, height, then width x height pixels.
sizes=$(xprop -len 100000000 -notype -id "$window" 32c _NET_WM_ICON | sed 's/^[^=]*=//' | tr -d ',' |
        awk '{ i = 1; while (i < NF) { print $i "x" $(i + 1); i += 2 + $i * $(i + 1) } }' | sort -n | xargs)
echo "window icon: $sizes"
[ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 512x512" ] ||
  fail "the window's icon is not drawn in every size"

# Start-up went on past the window: the event log of the new home records the start.
events="$home/data/Vellis/Vellis/vellis-events.log"
for _ in $(seq 100); do
  grep -q ' app\.start ' "$events" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || ended
  sleep 0.1
done
grep -q ' app\.start ' "$events" 2>/dev/null || fail "the installed program logged no start"
kill -0 "$pid" 2>/dev/null || ended
echo "launch-installed: passed"
