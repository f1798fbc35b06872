#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its ratio against a baseline
# measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
for bench in build/default/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_color=false "$@"
done
