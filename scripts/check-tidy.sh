#!/usr/bin/env bash
# Runs clang-tidy 19 with the checks in .clang-tidy over the sources under the given paths (default
# src) and fails on any finding. Headers count only when they lie under those paths, so a folder is
# judged by its own files. Needs a configured build (VELLIS_BUILD_DIR, default build/), whose
# compile_commands.json says how each file is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VELLIS_BUILD_DIR:-build}"
if [ ! -f "$dir/compile_commands.json" ]; then
  echo "check-tidy: $dir/compile_commands.json is missing; build first (scripts/build.sh)" >&2
  exit 1
fi
[ $# -gt 0 ] || set -- src
root=$(pwd)
files=()
while IFS= read -r file; do files+=("$file"); done < <(git ls-files -- "$@" | grep -E '^src/.*\.cpp$' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no source file under $*" >&2
  exit 1
fi
escape() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }
patterns=()
for file in "${files[@]}"; do patterns+=("^$(escape "$root/$file")\$"); done
headers=()
for path in "$@"; do headers+=("$(escape "$root/${path%/}")"); done
header_filter="^($(IFS='|'; echo "${headers[*]}"))(/|\$)"
if ! run-clang-tidy-19 -p "$dir" -quiet -j6 -header-filter="$header_filter" "${patterns[@]}"; then
  echo "check-tidy: findings above (in ${#files[@]} files checked)" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files, no findings"
