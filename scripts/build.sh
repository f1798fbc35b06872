#!/usr/bin/env bash
# Installs what is missing, builds, and installs both programs side by side
# into the ready folder (ready/ beside this checkout's sources).
#
#   bash scripts/build.sh             everything: programs, tests, benchmarks
#                                     (build/default, the "default" preset)
#   bash scripts/build.sh --programs  the two programs alone, about half the
#                                     work (build/programs)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
case "${1:-}" in
  "")
    cmake --preset default
    cmake --build --preset default
    cmake --install build/default
    ;;
  --programs)
    cmake -S . -B build/programs -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLERY_BUILD_TESTS=OFF -DQUILLERY_BUILD_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX="$PWD/ready"
    cmake --build build/programs
    cmake --install build/programs
    ;;
  *)
    echo "usage: bash scripts/build.sh [--programs]" >&2
    exit 2
    ;;
esac
