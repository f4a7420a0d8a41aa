#!/usr/bin/env bash
# Installs every system package the Vellis build, its tests and its launch need on Debian 12.
# Idempotent: packages already present are skipped by apt; the backports source is added once.
# SQLCipher 4.6 (with FTS5) comes from bookworm-backports: Debian 12's own 3.4 has no FTS5.
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then if command -v sudo >/dev/null; then exec sudo bash "$0" "$@"; fi; echo "install-deps: run as root (or with sudo)" >&2; exit 1; fi; }

PACKAGES=(
  # toolchain: clang 19 compiles (g++ 12 miscompiles co_await in conditions); libstdc++ from build-essential;
  # clang's OpenMP runtime for the model libraries' threads; llvm-19 symbolizes sanitizer reports; clang-tidy-19 checks coroutine parameters (scripts/check-tidy.sh)
  build-essential clang-19 libclang-rt-19-dev libomp-19-dev llvm-19 clang-format-19 clang-tidy-19 cmake ninja-build ccache
  pkg-config git
  # Qt 6 and Qt-side libraries
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-httpserver-dev
  qtkeychain-qt6-dev qcoro-qt6-dev qt6-qpa-plugins libgl-dev
  # storage, crypto, archives, media
  libbotan-2-dev libssl-dev libzip-dev zlib1g-dev nlohmann-json3-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  # tests and benchmarks; the microphone test records from a sound server of its own; the SHA-256
  # benchmark measures against `openssl dgst`; the cold-start benchmark watches windows over X
  libgtest-dev libgmock-dev libbenchmark-dev pulseaudio openssl libxcb1-dev libxcb-damage0-dev
  # running without a display or desktop session: virtual display, session bus, Secret Service
  xvfb xauth dbus dbus-user-session gnome-keyring
  # fonts
  fonts-jetbrains-mono
  # artwork rendered from its SVG at build time; the install test validates the installed desktop
  # entry and metainfo, and reads the installed program's window (class, icon) on a virtual display
  librsvg2-bin desktop-file-utils appstream x11-utils
)

missing=()
for p in "${PACKAGES[@]}" libsqlcipher-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm fetches fonts and the model libraries' sources; any npm on the path will do (Node.js
# packages from elsewhere ship their own).
command -v npm >/dev/null || missing+=(npm)
# The SQLCipher we need is 4.x; an installed 3.x counts as missing.
if dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null | grep -q '^3\.'; then missing+=(libsqlcipher-dev); fi
if [ ${#missing[@]} -eq 0 ]; then echo "install-deps: all packages present"; exit 0; fi

need_root
export DEBIAN_FRONTEND=noninteractive
BACKPORTS=/etc/apt/sources.list.d/bookworm-backports.sources
if [ ! -f "$BACKPORTS" ]; then
  # Reuse the archive this machine already uses for bookworm itself.
  uri=$(grep -hE '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -vE 'security' | head -n1)
  [ -n "$uri" ] || uri=$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | grep -v security | awk '{print $2}' | head -n1)
  if [ -z "$uri" ]; then echo "install-deps: cannot find the Debian archive in apt's sources" >&2; exit 1; fi
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" > "$BACKPORTS"
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
command -v npm >/dev/null || apt-get install -y -q --no-install-recommends npm
apt-get install -y -q --no-install-recommends -t bookworm-backports libsqlcipher-dev
echo "install-deps: done"
