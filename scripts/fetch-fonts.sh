#!/usr/bin/env bash
# Brings the Newsreader and Hanken Grotesk font files (SIL Open Font License) from the npm
# registry's @fontsource packages into third_party/fonts/, which the app registers at start.
# The packed archives are cached outside the checkout so worktrees and rebuilds share them.
# Offline or without npm this only warns: the app then falls back to the system serif and sans.
set -euo pipefail
cd "$(dirname "$0")/.."

DEST=third_party/fonts
CACHE="${VELLIS_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellis-fonts}"
PACKAGES=("@fontsource/newsreader@5.3.0" "@fontsource/hanken-grotesk@5.3.0")
# The Latin subset covers the interface texts, typographic quotes and dashes included.
WEIGHTS='(400|500|600|700)'

if ls "$DEST"/newsreader-latin-400-normal.woff "$DEST"/hanken-grotesk-latin-500-normal.woff >/dev/null 2>&1; then
  echo "fetch-fonts: fonts present in $DEST"
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "fetch-fonts: npm not found; the app will use system fonts" >&2
  exit 0
fi

mkdir -p "$CACHE" "$DEST"
for package in "${PACKAGES[@]}"; do
  name="${package#@fontsource/}"; name="${name%@*}"
  version="${package##*@}"
  archive="$CACHE/fontsource-$name-$version.tgz"
  if [ ! -s "$archive" ]; then
    if ! (cd "$CACHE" && npm pack --silent "$package" >/dev/null); then
      echo "fetch-fonts: could not fetch $package; the app will use system fonts" >&2
      continue
    fi
  fi
  tmp=$(mktemp -d)
  if ! tar -xzf "$archive" -C "$tmp"; then
    echo "fetch-fonts: unreadable archive for $package, removed; run again to fetch it anew" >&2
    rm -rf "$tmp" "$archive"
    continue
  fi
  find "$tmp/package/files" -type f -regextype posix-extended \
       -regex ".*/$name-latin-$WEIGHTS-(normal|italic)\.woff" -exec cp {} "$DEST/" \;
  cp "$tmp/package/LICENSE" "$DEST/LICENSE-$name" 2>/dev/null || true
  rm -rf "$tmp"
done
echo "fetch-fonts: $(ls "$DEST"/*.woff 2>/dev/null | wc -l) font files in $DEST"
