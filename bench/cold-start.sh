#!/usr/bin/env bash
# Cold start of the program against a Qt Widgets hello-world, both on a virtual display (Xvfb) and
# watched from outside by bench/coldstart/ColdStartWatch, which reports the time from exec until
# the first window is exposed (mapped) and first drawn, the peak resident size once start-up has
# settled, and the shared objects mapped then; it first says whether ldd lists an FFmpeg library for
# the program.
#
# Usage: bench/cold-start.sh [ROUNDS]   (10 rounds unless given; COLD_START_SETTLE_MS, 1500 unless
# given, is how long each program runs after its first frame before it is asked to close;
# COLD_START_BASELINE, when given, is another build of the program, say of the last release, started
# in the same rounds as "fresh-base" and "returning-base" with users of its own, so a change is
# compared with what it changes under the same load)
#
# Each round starts, in turn: the hello-world; the program for a fresh user (a new home folder with
# a session bus and an unlocked keyring of its own, made before the clock starts and removed after);
# the hello-world again; the program for a returning user (one home folder, bus and keyring for the
# whole run, whose first, untimed start made its notes database and keys). The page cache stays
# warm: "cold" is a new process, not an empty cache. Medians per kind, and their ratios to the
# hello-world's, all from this one run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELLIS_BUILD_DIR:-build}

if [ -z "${VELLIS_COLD_START_DISPLAY:-}" ]; then
  bash scripts/build.sh --target vellis ColdStartHello ColdStartWatch
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" env VELLIS_COLD_START_DISPLAY=1 bash "$0" "$@"
fi

rounds=${1:-10}
settle_ms=${COLD_START_SETTLE_MS:-1500}
baseline=${COLD_START_BASELINE:-}
watch=$build/bench/ColdStartWatch
hello=$build/bench/ColdStartHello
app=$build/src/vellis

work=$(mktemp -d /tmp/vellis-cold-start.XXXXXX)
session_pids=()
cleanup() {
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a user's session in home folder $1: its own session bus and a keyring unlocked with a
# throwaway password. Sets user_env (NAME=value settings for the programs) and user_pids.
start_user() {
  local home=$1 attempt
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  local bus="unix:path=$home/runtime/bus"
  user_env=(HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS="$bus")
  local plain=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME "${user_env[@]}")
  user_pids=("$("${plain[@]}" dbus-daemon --session --fork --address="$bus" --print-pid=1)")
  "${plain[@]}" gnome-keyring-daemon --foreground --unlock --components=secrets \
    < <(printf 'cold-start') >/dev/null 2>&1 &
  user_pids+=("$!")
  session_pids+=("${user_pids[@]}")
  # The keyring owns its bus name a moment after it starts; asking the bus does not start another.
  for attempt in $(seq 1 200); do
    if "${plain[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' &&
       "${plain[@]}" dbus-send --session --print-reply --dest=org.freedesktop.secrets \
         /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
         string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null | grep -q 'boolean false'; then
      return 0
    fi
    sleep 0.05
  done
  echo "cold-start: the keyring in $home did not come up unlocked" >&2
  exit 2
}

stop_user() {
  kill "${user_pids[@]}" 2>/dev/null || true
  wait "${user_pids[1]}" 2>/dev/null || true
}

# Runs one watched start of "$@" as the user of user_env; appends "KIND figures" to the results.
measure() {
  local kind=$1
  shift
  local line
  line=$(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME "${user_env[@]}" \
           "$watch" "$settle_ms" "$@" 2>>"$work/programs.log") || {
    echo "cold-start: the $kind start failed; the programs said:" >&2
    tail -n 20 "$work/programs.log" >&2
    exit 1
  }
  echo "$kind $line" >>"$work/results"
  printf '  %-14s %s\n' "$kind" "$line"
}

echo "cold-start: $rounds rounds, $settle_ms ms of settling after the first frame"
# What the dynamic linker loads with the program before main: FFmpeg comes with the media module only.
ffmpeg_at_start=$(ldd "$app" | grep -E 'lib(avcodec|avformat|avutil|avfilter|avdevice|swresample|swscale)\.so' || true)
echo "ldd $app: ${ffmpeg_at_start:-no FFmpeg library}"
start_user "$work/returning"
returning_env=("${user_env[@]}")
returning_pids=("${user_pids[@]}")
# The returning user's first start makes the database and its key; it is not counted.
measure first "$app" >/dev/null
if [ -n "$baseline" ]; then
  start_user "$work/returning-base"
  base_env=("${user_env[@]}")
  base_pids=("${user_pids[@]}")
  measure first "$baseline" >/dev/null
fi
sed -i '/^first /d' "$work/results"

for round in $(seq 1 "$rounds"); do
  echo "round $round"
  user_env=("${returning_env[@]}")
  measure hello "$hello"
  start_user "$work/fresh-$round"
  measure fresh "$app"
  stop_user
  rm -rf "$work/fresh-$round"
  user_env=("${returning_env[@]}")
  measure hello "$hello"
  measure returning "$app"
  if [ -n "$baseline" ]; then
    start_user "$work/fresh-base-$round"
    measure fresh-base "$baseline"
    stop_user
    rm -rf "$work/fresh-base-$round"
    user_env=("${base_env[@]}")
    measure returning-base "$baseline"
  fi
done
user_pids=("${returning_pids[@]}")
stop_user
if [ -n "$baseline" ]; then
  user_pids=("${base_pids[@]}")
  stop_user
fi

# Medians per kind of each figure, then the ratios to the hello-world's.
awk '
  function median(kind, key,    n, i, j, t, v) {
    n = count[kind]
    for (i = 1; i <= n; i++) v[i] = values[kind, key, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    kind = $1; n = ++count[kind]
    for (f = 2; f <= NF; f++) { split($f, pair, "="); values[kind, pair[1], n] = pair[2] }
  }
  END {
    printf "\nmedians of %d starts each\n", count["hello"] / 2
    printf "%-14s %10s %10s %12s %8s %7s\n", "", "exposed", "drawn", "peak RSS", "objects", "FFmpeg"
    nkinds = split("hello fresh returning fresh-base returning-base", kinds, " ")
    for (k = 1; k <= nkinds; k++) {
      kind = kinds[k]
      if (!count[kind]) continue
      printf "%-14s %8.1f ms %7.1f ms %9.1f MB %8d %7s\n", kind, median(kind, "mapped_ms"),
             median(kind, "drawn_ms"), median(kind, "peak_rss_kb") / 1024, median(kind, "objects"),
             median(kind, "ffmpeg") ? "loaded" : "no"
    }
    printf "\nratios to the hello-world (targets: exposed <= 1.3x, peak RSS <= 2.0x)\n"
    for (k = 2; k <= nkinds; k++) {
      kind = kinds[k]
      if (!count[kind]) continue
      printf "%-14s exposed %.2fx  drawn %.2fx  peak RSS %.2fx  shared objects %.2fx\n", kind,
             median(kind, "mapped_ms") / median("hello", "mapped_ms"),
             median(kind, "drawn_ms") / median("hello", "drawn_ms"),
             median(kind, "peak_rss_kb") / median("hello", "peak_rss_kb"),
             median(kind, "objects") / median("hello", "objects")
    }
  }' "$work/results"
