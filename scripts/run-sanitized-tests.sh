#!/usr/bin/env bash
# Builds everything into build-asan/ under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, with warnings as errors in our own code, and runs every test there.
# Any sanitizer report fails the test that caused it. Arguments go to the build (e.g. -j8).
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
settings="-DVELLIS_SANITIZE=ON -DVELLIS_WARNINGS_AS_ERRORS=ON"
# Frame pointers in every library built here, third_party's too, so reports trace through them.
settings+=" -DCMAKE_C_FLAGS=-fno-omit-frame-pointer -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer"
VELLIS_BUILD_DIR=build-asan VELLIS_CONFIGURE_ARGS="$settings" bash scripts/build.sh "$@"
ctest --test-dir build-asan --output-on-failure --timeout 600 -j "$(nproc)"
