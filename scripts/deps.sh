#!/usr/bin/env bash
# Installs the Debian packages the scripts need, when any is missing:
#   scripts/deps.sh           what building and running the panel and the simulator needs
#   scripts/deps.sh --test    that and what the tests use besides (scripts/test)
#   scripts/deps.sh --bench   that and the benchmarks' yardstick, libswscale-dev (scripts/bench)
#   scripts/deps.sh --fuzz    that and clang with its runtime libraries (scripts/fuzz)
# The options combine (--test --bench adds both sets). Any other argument prints the usage line,
# installs nothing and exits with status 2.
# As root it runs apt-get, otherwise apt-get through sudo. Without sudo it names the missing
# packages and the command that installs them as root, and fails (status 1).
set -euo pipefail
# Building: the compiler, CMake, Ninja, Qt and OpenSSL's headers. Running: Qt's SQLite driver for
# the parameter database, and Xvfb with xauth for `xvfb-run -a scripts/run` without a display.
PKGS=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
      libgl-dev libssl-dev xvfb xauth)
# The tests' outside programs (ffmpeg, openssl, pdftotext) and the font the offscreen tests measure
# text in.
TEST_PKGS=(ffmpeg openssl poppler-utils fonts-dejavu-core)
# The conversion benchmark's yardstick; nothing else needs it.
BENCH_PKGS=(libswscale-dev)
# The libFuzzer programs are built with clang, which brings libFuzzer and the sanitizers' runtimes
# in libclang-rt-dev.
FUZZ_PKGS=(clang libclang-rt-dev)
declare -A asked=()
for option in "$@"; do
  case $option in
    --test | --bench | --fuzz) asked[$option]=1 ;;
    *)
      echo "usage: scripts/deps.sh [--test] [--bench] [--fuzz]" >&2
      exit 2
      ;;
  esac
done
[ -z "${asked[--test]:-}" ] || PKGS+=("${TEST_PKGS[@]}")
[ -z "${asked[--bench]:-}" ] || PKGS+=("${BENCH_PKGS[@]}")
[ -z "${asked[--fuzz]:-}" ] || PKGS+=("${FUZZ_PKGS[@]}")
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
