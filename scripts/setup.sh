#!/usr/bin/env bash
# Installs the Debian packages that Quillery needs. Does nothing when every
# package is already present.
#
#   bash scripts/setup.sh             what building, running and testing need
#   bash scripts/setup.sh --runtime   what running the programs needs, and
#                                     nothing to build or test with: a
#                                     reader's or the keeper's machine
#
# Installing needs root: the script uses sudo when it is not run as root.
set -euo pipefail

# The installed programs' run-time needs.
runtime=(
  # Qt 6: widgets, printing, the mail's network and the X11 and Wayland
  # platform plugins
  libqt6widgets6 libqt6printsupport6 libqt6network6 qt6-qpa-plugins
  # spelling: Hunspell and the American English dictionary
  libhunspell-1.7-0 hunspell-en-us
  # the viewer asks libcups whether a print queue took a job
  libcups2
  # the editor keeps the mail server's password in the desktop's keyring
  libqt6keychain1
  # libsecret, which QtKeychain loads to reach the desktop's keyring
  libsecret-1-0
  # the About page's links open through xdg-open
  xdg-utils
  # the windows' designed fonts: MS Sans Serif and Tahoma, and a Gill Sans
  fonts-wine fonts-adf-gillius
)

packages=(
  "${runtime[@]}"
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # spelling
  libhunspell-dev hunspell-en-us
  # tests and benchmarks; the start-up benchmark sees the windows' first
  # drawing through the X server's DAMAGE extension
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb libx11-dev libxdamage-dev
  # mail: a private exim for the mail tests, msmtp as the benchmark's baseline
  exim4-daemon-light msmtp
  # encrypted mail and its password: QtKeychain to build with; the tests make
  # their certificates with openssl and run a gnome-keyring of their own in a
  # session bus of their own
  qtkeychain-qt6-dev openssl gnome-keyring dbus-daemon dbus-bin
  # the About page's links open through xdg-open; the tests check the
  # applications menu entries with desktop-file-validate
  xdg-utils desktop-file-utils
  # the viewer's tests read printed PDF files back with pdftotext and type
  # into the running viewer with xdotool; the end-to-end tests run the
  # windows under openbox too, as under a user's window manager
  poppler-utils xdotool openbox
  # scripts/fuzz.sh: clang and its libFuzzer runtime; scripts/tidy.sh and
  # the format check of .ci/run: clang-tidy and clang-format
  clang libclang-rt-14-dev clang-tidy clang-format
  # printing: Qt does not tell whether a print queue took a job, so the viewer
  # asks libcups; its tests print to queues of a private CUPS scheduler
  libcups2-dev cups-daemon cups-client
  # the packaging tests: appstreamcli checks the software catalogue
  # descriptions, man and groff render the manual pages
  appstream man-db groff-base
  # the file tests: a FAT image (mkfs.vfat) mounted through FUSE is a folder
  # without hard links, as on the SMB and sshfs shares of the README
  dosfstools fusefat
  # the shared folder tests: a private sshd on 127.0.0.1 serves a folder that
  # sshfs mounts, whose locks stay on this computer
  openssh-server sshfs
)

mode=()
case "${1:-}" in
  "") ;;
  --runtime)
    mode=(--runtime)
    packages=("${runtime[@]}")
    ;;
  *)
    echo "usage: bash scripts/setup.sh [--runtime]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    case " ${missing[*]} " in
      *" $p "*) ;;
      *) missing+=("$p") ;;
    esac
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root, and sudo is not installed. As root, from" >&2
    echo "setup: $(cd "$(dirname "$0")/.." && pwd), run:" >&2
    echo "    su -c 'bash scripts/setup.sh${mode[*]:+ ${mode[*]}}'" >&2
    exit 1
  fi
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
# The shared folder tests start an sshd of their own on 127.0.0.1. Debian's
# openssh-server would also start the system's sshd at once, listening for
# logins on every network: on a machine that had none, it stays off, as
# Debian's ssh service does not run while /etc/ssh/sshd_not_to_be_run
# exists (delete the file to run an SSH server).
case " ${missing[*]} " in
  *" openssh-server "*)
    if [ ! -e /etc/ssh/sshd_config ]; then
      "${sudo[@]}" mkdir -p /etc/ssh
      "${sudo[@]}" touch /etc/ssh/sshd_not_to_be_run
    fi
    ;;
esac
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
