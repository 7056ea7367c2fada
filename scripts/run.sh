#!/usr/bin/env bash
# Starts Pictora from the build folder given as $1. Without a display it says so and, when the
# command-line stamper is built, stamps the bundled sample folder with it instead.
set -euo pipefail
build="${1:-build}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/app/pictora"
fi
echo "pictora: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); the window needs a desktop." >&2
if [ -x "$build/src/cli/pictora-cli" ] && [ -d "$build/sample/in" ]; then
  out="$build/sample/out"
  mkdir -p "$out"
  "$build/src/cli/pictora-cli" --text "Pictora 水印" --tile --angle 30 "$build/sample/in" "$out"
  echo "pictora: stamped copies of the sample folder are in $out"
else
  exit 1
fi
