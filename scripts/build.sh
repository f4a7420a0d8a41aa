#!/usr/bin/env bash
# Installs what is missing and builds everything into build/. Shared by the run and test commands.
# VELLIS_BUILD_DIR names another build folder and VELLIS_CONFIGURE_ARGS adds CMake settings to it
# (the sanitizer build uses both).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/fetch-fonts.sh
bash scripts/fetch-model-libraries.sh
# The build passes the cache folder and its path settings to every compile (CMakeLists.txt).
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vellis-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
dir="${VELLIS_BUILD_DIR:-build}"
read -r -a configure_args <<<"${VELLIS_CONFIGURE_ARGS:-}"
# A build folder configured with another compiler is made afresh. The project picks clang 19 itself
# when no compiler is given, and then the cache holds it as VELLIS_CLANGXX.
if [ -f "$dir/CMakeCache.txt" ] &&
   ! grep -qE '^(CMAKE_CXX_COMPILER|VELLIS_CLANGXX):[A-Z]*=.*clang\+\+-19$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
if [ ! -f "$dir/build.ninja" ] || [ ${#configure_args[@]} -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure_args[@]}"
fi
# Qt's moc step can miss Q_OBJECT headers that arrive with a checkout into an existing build folder
# (their classes then fail to link). After any change of checkout, its outputs are made afresh; the
# compiler cache makes that quick.
head=$(git rev-parse HEAD 2>/dev/null || echo unknown)
if [ "$(cat "$dir/.vellis-built-head" 2>/dev/null)" != "$head" ]; then
  find "$dir" -mindepth 2 -maxdepth 2 -type d -name '*_autogen' -prune -exec rm -rf {} +
fi
cmake --build "$dir" "$@"
echo "$head" >"$dir/.vellis-built-head"
