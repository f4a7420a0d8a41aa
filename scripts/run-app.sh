#!/usr/bin/env bash
# Builds the app (installing what is missing first) and starts it. Without a display it runs
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target vellis
app=build/src/vellis
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-app: no display found; starting Vellis under Xvfb (virtual display)"
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
exec "$app" "$@"
