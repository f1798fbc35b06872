#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, the "fuzz" preset, clang with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each on its seed
# corpus in fuzz/corpus/<target>. Fails when a target finds an input that
# crashes it or breaks one of its checks; the input is kept in
# build/fuzz/findings/.
#
#   bash scripts/fuzz.sh [target...]       each target (all when none is
#                                          named) for FUZZ_SECONDS seconds
#                                          (default 30), or FUZZ_RUNS inputs
#   bash scripts/fuzz.sh --ci [target...]  each target for its own fixed
#                                          number of inputs, as CI runs it
#
# A run by time goes on from the inputs that earlier runs found (kept in
# build/fuzz/corpus/<target>). A run by count starts from the seeds alone,
# with a fixed seed, so that it explores the same inputs on any machine and a
# finding comes back on the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

# The inputs that CI runs each target for: about 15 seconds each, three to
# four minutes for all of them, one at a time on a machine of today. The
# windowed targets (an edit laid out for each input) and the file writers
# (several files written and synced for each) take the longest per input.
declare -A ci_runs=(
  [profile_file]=6000
  [minutes_text]=24000
  [comment_block]=80000
  [printer_text]=10000
  [smtp_reply]=50000
  [smtp_capabilities]=28000
  [minutes_file]=14000
  [comment_append]=60000
  [editor_options]=3500
  [displayed_lines]=1000
  [line_selection]=1000
  [smtp_dialogue]=20000
  [folder_locks]=25000
)
all_targets=(profile_file minutes_text comment_block printer_text smtp_reply smtp_capabilities
             minutes_file comment_append editor_options displayed_lines line_selection
             smtp_dialogue folder_locks)

ci=false
if [ "${1:-}" = "--ci" ]; then
  ci=true
  shift
fi
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [ -z "${ci_runs[$t]+set}" ]; then
    echo "fuzz: no target $t (the targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped (bash scripts/setup.sh installs clang)"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build/fuzz
mkdir -p "$build/findings"
# The windowed targets open their edit on the offscreen platform; fontconfig
# keeps what it allocates for the life of the process (tests/lsan.supp).
# intercept_tls_get_addr=0: see scripts/test-asan.sh; clang's runtime up to
# LLVM 16 has the same fault.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
passed=0
failed=0
for t in "${targets[@]}"; do
  if $ci || [ -n "${FUZZ_RUNS:-}" ]; then
    runs="${FUZZ_RUNS:-${ci_runs[$t]}}"
    limit=(-runs="$runs")
    what="$runs runs"
    corpus="$build/corpus-by-count/$t"
    rm -rf "$corpus"
  else
    seconds="${FUZZ_SECONDS:-30}"
    limit=(-max_total_time="$seconds")
    what="${seconds}s"
    corpus="$build/corpus/$t"
  fi
  # New inputs go to the build folder; the seeds in the sources stay as they
  # are. Inputs grow to the longest length at once (-len_control=0): the
  # targets bound the work of one input themselves.
  mkdir -p "$corpus"
  log="$build/findings/$t.log"
  echo "fuzz: $t for $what"
  if "$build/fuzz/fuzz_$t" "${limit[@]}" -seed=1 -len_control=0 -timeout=10 -rss_limit_mb=4096 \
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
