#!/usr/bin/env bash
# Installs what is missing and builds everything into build/. Shared by the run and test commands.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/fetch-fonts.sh
bash scripts/fetch-model-libraries.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vellis-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# Paths relative to the checkout, so clones and worktrees share cache hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# A build folder configured with another compiler is made afresh. The project picks clang 19 itself
# when no compiler is given, and then the cache holds it as VELLIS_CLANGXX.
if [ -f build/CMakeCache.txt ] &&
   ! grep -qE '^(CMAKE_CXX_COMPILER|VELLIS_CLANGXX):[A-Z]*=.*clang\+\+-19$' build/CMakeCache.txt; then
  rm -rf build
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build "$@"
