#!/usr/bin/env bash
# Configures a build folder with CMake and Ninja: scripts/configure.sh <folder> [CMake options].
# Used by scripts/build.sh, run, bench and fuzz.
# A build folder copied or moved along with its clone keeps a cache that names the folders it was
# made in, and CMake refuses it ("The current CMakeCache.txt directory ... is different than the
# directory ... where CMakeCache.txt was created"). Such a cache (CMakeCache.txt and CMakeFiles/)
# is removed first and the folder configured afresh, so the next build compiles everything again;
# the rest of the folder (built files, the demo's demo-home/) stays.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: scripts/configure.sh <build folder> [CMake options]}
shift
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ]; then
  made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  # The same files, as CMake compares them (a symbolic link to the same folder is no move).
  if ! [ "$made_in/CMakeCache.txt" -ef "$cache" ] || ! [ "$made_for/CMakeLists.txt" -ef CMakeLists.txt ]; then
    echo "configure: $dir/ was configured in ${made_in:-another folder} for the sources in" \
         "${made_for:-another folder}; configuring it afresh for $(pwd -P)"
    rm -rf "$cache" "$dir/CMakeFiles"
  fi
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
