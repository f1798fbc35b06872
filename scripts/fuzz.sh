#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, the "fuzz" preset, clang with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a
# bounded time on its seed corpus in fuzz/corpus/<target>. Fails when a
# target finds an input that crashes it or breaks one of its checks; the
# input is kept in build/fuzz/findings/.
#
#   FUZZ_SECONDS  how long each target runs (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped (bash scripts/setup.sh installs clang)"
  exit 0
fi

seconds="${FUZZ_SECONDS:-30}"
targets=(profile_file minutes_text comment_block printer_text smtp_reply smtp_capabilities)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build/fuzz
mkdir -p "$build/findings"
passed=0
failed=0
for t in "${targets[@]}"; do
  # A fixed seed: each run explores the same way, so that a finding comes
  # back on the next run and CI does not pass or fail by chance.
  # New inputs go to the build folder; the seeds in the sources stay as
  # they are.
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  log="$build/findings/$t.log"
  echo "fuzz: $t for ${seconds}s"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
      "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz: $t: /" || true
    passed=$((passed + 1))
  else
    echo "fuzz: $t FAILED; its output:"
    tail -n 60 "$log"
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
