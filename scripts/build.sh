#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}. Q5_SANITIZE=ON builds everything under
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test --sanitize does so in build-asan/).
# JOBS compile jobs run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/configure.sh "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
     -DQ5_SANITIZE=${Q5_SANITIZE:-OFF}
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
