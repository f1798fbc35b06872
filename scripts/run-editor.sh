#!/usr/bin/env bash
# Builds and installs Quillery, then starts the editor from the ready folder,
# where it keeps its settings file and writes the day's minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
cd ready
exec ./quilledit
