#!/usr/bin/env bash
# Installs a build into a temporary prefix as a packager would and checks the installed tree: only
# the program's own files are there, the desktop entry and the AppStream metainfo pass their
# validators, the installed program starts with its icon and shows the installed fonts, where a
# lone copy of the program (nothing installed beside it) falls back to the system's faces.
# Usage: check-install.sh <build folder> <source folder> <application id> <media module folder>
set -euo pipefail
build=$1
source=$2
app_id=$3
media_module_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$(realpath "$work")/prefix
fail() { echo "check-install: $*" >&2; exit 1; }
# Fonts are found from the program's own place, never from a developer's setting; the reports are
# read without a display.
unset VELLIS_FONT_DIR
export QT_QPA_PLATFORM=offscreen

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }

expected=(bin/vellis bin/vellis-model-probe "$media_module_dir/libvellis-media.so"
          "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
          "share/icons/hicolor/scalable/apps/$app_id.svg")
for size in 16 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
# Nothing else: the libraries built from third_party bring install rules of their own.
others=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | grep -vxF -f <(printf '%s\n' "${expected[@]}") |
         grep -vE '^share/vellis/fonts/[^/]+\.woff$|^share/vellis/fonts/LICENSE-[^/]+$' || true)
[ -z "$others" ] || fail "installed files that are not the program's: $others"

# Each size of the icon in the folder named after it: bytes 16 to 23 of a PNG are its width and height.
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$width $height" = "$size $size" ] || fail "$png is ${width}x$height"
done

echo "== desktop-file-validate"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml"
echo "== appstreamcli validate-tree"
appstreamcli validate-tree --no-net --explain "$prefix"

# The program as a desktop starts it, on a virtual display of its own.
echo "== start $prefix/bin/vellis"
xvfb-run -a -s "-screen 0 1280x900x24" \
  bash "$source/tests/install/launch-installed.sh" "$prefix" "$app_id" "$work/home"

if ! ls "$source"/third_party/fonts/*.woff >/dev/null 2>&1; then
  echo "check-install: no fetched fonts (run scripts/fetch-fonts.sh); the installed fonts are not checked"
  exit 77
fi

# What the installed program shows: the fonts from its own share/ folder, found without any setting.
echo "== $prefix/bin/vellis --check-installation"
report=$("$prefix/bin/vellis" --check-installation) || { echo "$report"; fail "the installed program misses fonts or artwork"; }
echo "$report"
for line in "fonts: $prefix/share/vellis/fonts" "Newsreader: Newsreader" "HankenGrotesk: Hanken Grotesk" \
            "icon: 16 24 32 48 64 128 256 512" "splash: 528x528"; do
  grep -qxF "$line" <<<"$report" || fail "the installed program does not report \"$line\""
done

# The same program copied alone has no fonts beside it and says so; it falls back to the system's
# faces, unless the system has the families itself.
mkdir "$work/lone"
cp "$prefix/bin/vellis" "$work/lone/vellis"
echo "== lone copy --check-installation"
lone_status=0
lone=$("$work/lone/vellis" --check-installation) || lone_status=$?
echo "$lone"
grep -qxF "fonts: (none)" <<<"$lone" || fail "a lone copy reports a font folder"
if ! { command -v fc-list >/dev/null && fc-list : family | grep -qx Newsreader; }; then
  [ "$lone_status" -ne 0 ] || fail "a lone copy of the program reports its fonts as found"
  grep -qE '^Newsreader: .* \(fallback\)$' <<<"$lone" || fail "a lone copy does not report its fallback"
fi
echo "check-install: passed"
