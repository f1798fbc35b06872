#!/usr/bin/env bash
# Installs what is missing, builds, and installs both programs side by side
# into the ready folder (ready/ beside this checkout's sources).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
cmake --install build/default
