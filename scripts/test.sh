#!/usr/bin/env bash
# Installs what is missing, builds, installs into the ready folder (the
# end-to-end tests run the installed programs) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --preset default --parallel "$(nproc)"
bash scripts/fuzz.sh
