#!/usr/bin/env bash
# Checks with clang-format 19 that every C++ file changed since the commit in .ci/format-base
# (committed or not) is formatted as .clang-format says. With --fix, formats those files instead.
# Libraries under third_party keep their own style.
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(grep -v '^#' .ci/format-base | head -n1 | tr -d '[:space:]')
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check-format: commit $base is not in this clone; fetch more history (a shallow clone lacks it)" >&2
  exit 1
fi
files=()
while IFS= read -r file; do files+=("$file"); done < <(
  { git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' ':!third_party'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h' ':!third_party'; } | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ file changed since ${base:0:12}"
  exit 0
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format-19 -i "${files[@]}"
  echo "check-format: formatted ${#files[@]} files changed since ${base:0:12}"
  exit 0
fi
if ! clang-format-19 --dry-run -Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files changed since ${base:0:12} are formatted"
