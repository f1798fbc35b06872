#!/usr/bin/env bash
# Installs what is missing, builds, installs into the ready folder (the
# end-to-end tests run the installed programs) and runs every test.
#
#   bash scripts/test.sh      the "default" preset: build/default, installed
#                             into ready/
#   bash scripts/test.sh ci   the "ci" preset, as CI runs it: every compiler
#                             warning an error and build/ci/compile_commands.json
#                             for the linters; installed into build/ci-ready
#
# The fuzz targets run apart: bash scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
case "$preset" in
  default)
    bash scripts/build.sh
    ;;
  ci)
    bash scripts/setup.sh
    cmake --preset ci
    cmake --build --preset ci
    cmake --install build/ci
    ;;
  *)
    echo "usage: bash scripts/test.sh [ci]" >&2
    exit 2
    ;;
esac
ctest --preset "$preset" --parallel "$(nproc)"
