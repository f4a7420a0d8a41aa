#!/usr/bin/env bash
# Makes and serves a model host from model files on this machine, for a build that trusts it.
#
#   scripts/model-host.sh make <models-folder> <host-folder> [--key <file>]
#       Links (or copies) the files of <models-folder> that the model catalogue names into
#       <host-folder>/models, writes manifest.json with their SHA-256 digests and manifest.json.sig
#       signed with the key file (made on first use, mode 0600; by default
#       ~/.config/vellis-model-host/signing-key.pem, never inside the host folder), and prints
#       VELLIS_MODEL_SIGNING_PUBLIC_KEY=<key> for the build.
#   scripts/model-host.sh serve <host-folder> [--port <port>]
#       Serves <host-folder>/models at http://127.0.0.1:<port>/models/ (port 8080 unless told).
#
# The command is built into build/ first (VELLIS_BUILD_DIR names another build folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${VELLIS_BUILD_DIR:-build}"
(cd "$root" && bash scripts/build.sh --target vellis-model-host >&2)
exec "$root/$dir/scripts/model-host/vellis-model-host" "$@"
