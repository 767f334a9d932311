#!/usr/bin/env bash
# Installs the Debian packages the panel needs, when any is missing:
#   scripts/deps.sh          what building and running the panel and the simulator needs
#   scripts/deps.sh --test   that and what the tests use besides (scripts/test)
# As root it runs apt-get, otherwise apt-get through sudo. Without sudo it names the missing
# packages and the command that installs them as root, and fails.
set -euo pipefail
# Building: the compiler, CMake, Ninja, Qt and OpenSSL's headers. Running: Qt's SQLite driver for
# the parameter database, and Xvfb with xauth for `xvfb-run -a scripts/run` without a display.
PKGS=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
      libgl-dev libssl-dev xvfb xauth)
# The tests' outside programs (ffmpeg, openssl, pdftotext) and the font the offscreen tests measure
# text in.
TEST_PKGS=(ffmpeg openssl poppler-utils fonts-dejavu-core)
case "${1:-}" in
  "") ;;
  --test) PKGS+=("${TEST_PKGS[@]}") ;;
  *)
    echo "usage: scripts/deps.sh [--test]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "scripts/deps.sh: missing Debian packages: ${missing[*]}; there is no sudo to install" \
         "them: as root, run apt-get update && apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -q
# Asks nothing while it installs; sudo starts apt-get with an environment of its own, so the
# setting goes on sudo's command line.
install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
if [ ${#SUDO[@]} -gt 0 ]; then
  sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
else
  DEBIAN_FRONTEND=noninteractive "${install[@]}"
fi
