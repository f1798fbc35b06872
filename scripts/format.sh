#!/usr/bin/env bash
# Lays out every C++ source and header of the project as .clang-format says
# (clang-format), or, with --check, only tells which files differ and fails
# if any does.
#
#   bash scripts/format.sh           rewrite the files that differ
#   bash scripts/format.sh --check   change nothing; fail on a difference
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: FAILED: clang-format not found (bash scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
case "${1:-}" in
  "")
    clang-format -i "${sources[@]}"
    ;;
  --check)
    mapfile -t differ < <(for f in "${sources[@]}"; do
      clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
    done)
    if [ "${#differ[@]}" -gt 0 ]; then
      echo "format: FAILED: ${#differ[@]} files differ from .clang-format" \
           "(bash scripts/format.sh rewrites them):" >&2
      printf '  %s\n' "${differ[@]}" >&2
      exit 1
    fi
    echo "format: ${#sources[@]} files as .clang-format lays them out"
    ;;
  *)
    echo "usage: bash scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac
