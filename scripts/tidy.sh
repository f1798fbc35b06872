#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the programs' own
# sources (not the Windows ones, which are not built here), with the compile
# commands of a build folder: build/ci by default, which
# `bash scripts/test.sh ci` makes. Fails on any finding.
#
#   bash scripts/tidy.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/ci}"
if ! command -v run-clang-tidy >/dev/null 2>&1; then
  echo "tidy: FAILED: run-clang-tidy not found (bash scripts/setup.sh installs clang-tidy)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: FAILED: $build/compile_commands.json not found (build with the ci preset first)" >&2
  exit 1
fi
mapfile -t sources < <(git ls-files 'core/*.cpp' 'platform/*.cpp' 'spelling/*.cpp' \
                                     'editor/*.cpp' 'viewer/*.cpp' | grep -v '_windows\.cpp$')
echo "tidy: ${#sources[@]} sources"
log=$(mktemp)
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]}" >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
rm -f "$log"
if [ "$status" -ne 0 ]; then
  echo "tidy: FAILED: clang-tidy has findings (above)" >&2
  exit 1
fi
echo "tidy: no findings"
