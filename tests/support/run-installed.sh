#!/usr/bin/env bash
# Installs a build into a temporary prefix, copies a test program into its bin/ beside the installed
# program, and runs it there, expecting it to load the media module from `module` (relative to bin/).
# Usage: run-installed.sh <build folder> <test program> <module relative to bin/>
set -euo pipefail
build=$1
program=$2
module=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$(realpath "$work")/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
mkdir -p "$prefix/bin"
cp "$program" "$prefix/bin/"
expected=$(realpath -m "$prefix/bin/$module")
[ -f "$expected" ] || { echo "run-installed: the install has no $expected" >&2; exit 1; }
# Nothing beside the copy: the module must come from the install's library folder.
[ ! -e "$prefix/bin/$(basename "$expected")" ] || { echo "run-installed: a module lies in bin/" >&2; exit 1; }
VELLIS_EXPECTED_MEDIA_MODULE=$expected "$prefix/bin/$(basename "$program")"
