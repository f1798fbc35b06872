#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (build/asan, the "asan" preset), installs it into
# build/asan-ready (the end-to-end tests run the programs installed there) and
# runs every test. The "asan" test preset hands the sanitizers' options to the
# tests and to the programs they start: any finding ends the process and fails
# its test, and leaks of the system libraries listed in tests/lsan.supp are
# not reported.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset asan
cmake --build --preset asan
cmake --install build/asan
# The end-to-end tests start the sanitizer-built programs, which take several
# times as long to show a window: they run after the others, one at a time,
# so that a loaded machine does not push them past their waits.
#
# The presets set intercept_tls_get_addr=0: up to GCC 13 the runtime's
# __tls_get_addr hook takes a thread-local block that malloc happened to place
# 16 bytes into a page for a pre-2.25 glibc block with a header, reads the two
# words before it as an address and a length, and LeakSanitizer's tracer then
# crashes at the test's exit ("Tracer caught signal 11"). The block's place
# depends on the process's memory layout, so the same test fails on every run
# on a given machine.
ctest --preset asan --parallel "$(nproc)" --label-exclude e2e
ctest --preset asan --label-regex e2e
