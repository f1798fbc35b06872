#!/usr/bin/env bash
# Installs what is missing, builds the two programs (no tests, no
# benchmarks), installs them side by side into the ready folder (ready/
# beside this checkout's sources) and starts the editor from there, where it
# keeps its settings file and writes the day's minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

# The editor is a window: on a text console or over plain ssh it could only
# fail after the whole build, with Qt's "could not connect to display".
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  {
    echo "run-editor: no graphical session here (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    echo "run-editor: the editor opens a window: run this in a terminal of your desktop,"
    echo "run-editor: or log in with ssh -X. Building and testing need no screen: bash scripts/test.sh"
  } >&2
  exit 1
fi

bash scripts/build.sh --programs
cd ready
exec ./quilledit
