#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillery
# need. Does nothing when every package is already present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # spelling
  libhunspell-dev hunspell-en-us
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb libx11-dev
  # mail: a private exim for the mail tests, msmtp as the benchmark's baseline
  exim4-daemon-light msmtp
  # the About page's links open through xdg-open; the tests check the
  # applications menu entries with desktop-file-validate
  xdg-utils desktop-file-utils
  # the viewer's tests read printed PDF files back with pdftotext and type
  # into the running viewer with xdotool
  poppler-utils xdotool
  # scripts/fuzz.sh: clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # printing: Qt does not tell whether a print queue took a job, so the viewer
  # asks libcups; its tests print to queues of a private CUPS scheduler
  libcups2-dev cups-daemon cups-client
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
