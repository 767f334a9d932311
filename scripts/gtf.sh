#!/usr/bin/env bash
# Puts the X.org "gtf" program into <build-dir>/tools/gtf/gtf, for the test that checks the GTF
# timings against it. The program comes from the Debian package of the X server, unpacked without
# installing it (apt-get download + dpkg -x). Without a network or a package source the check is
# left to skip: this script then says so and still succeeds.
#   scripts/gtf.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
dest="${1:-${BUILD_DIR:-build}}/tools/gtf"
[ -x "$dest/gtf" ] && exit 0
mkdir -p "$dest"
if tool=$(command -v gtf); then
  cp "$tool" "$dest/gtf"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
SUDO=""
[ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && SUDO="sudo"
fetch() {
  # A package already in the local apt cache needs no network.
  local cached
  cached=$(ls /var/cache/apt/archives/xserver-xorg-core_*.deb 2>/dev/null | head -n 1 || true)
  if [ -n "$cached" ]; then
    cp "$cached" "$work/"
    return 0
  fi
  (cd "$work" && apt-get download -q xserver-xorg-core >/dev/null 2>&1)
}
if ! fetch; then
  # A fresh machine may not have the package lists yet.
  $SUDO apt-get update -q >/dev/null 2>&1 || true
  if ! fetch; then
    echo "gtf.sh: the xserver-xorg-core package could not be downloaded; the GTF check will skip"
    exit 0
  fi
fi
dpkg -x "$work"/xserver-xorg-core_*.deb "$work/x"
cp "$work/x/usr/bin/gtf" "$dest/gtf"
echo "gtf.sh: gtf unpacked into $dest"
