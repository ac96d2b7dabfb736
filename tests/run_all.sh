#!/usr/bin/env bash
# Installs the Debian packages the tests lack, then builds the programs and
# their tests twice, plainly and with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test in both builds.
# TORVELA_WERROR=ON makes warnings errors; TORVELA_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TORVELA_JOBS:-$(nproc 2>/dev/null || echo 2)}
tests/install_packages.sh
for variant in build build-sanitize; do
  sanitize=OFF
  [ "$variant" = build-sanitize ] && sanitize=ON
  cmake -S . -B "$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DTORVELA_SANITIZE=$sanitize -DTORVELA_COMPANION=ON -DTORVELA_WERROR="${TORVELA_WERROR:-OFF}"
  cmake --build "$variant" -j "$jobs"
  ctest --test-dir "$variant" --output-on-failure -j "$jobs" </dev/null
done
