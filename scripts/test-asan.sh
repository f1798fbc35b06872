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
# LeakSanitizer stops a test's threads at its exit to look for leaks, and its
# tracer now and then crashes doing so on a loaded machine ("Tracer caught
# signal 11"), failing a test that passed: a test that fails gets one more
# run, in which a finding of the code comes back.
ctest --preset asan --parallel "$(nproc)" --label-exclude e2e --repeat until-pass:2
ctest --preset asan --label-regex e2e --repeat until-pass:2
