#!/usr/bin/env bash
# Builds the program and its tests twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
for variant in build build-sanitize; do
  sanitize=OFF
  [ "$variant" = build-sanitize ] && sanitize=ON
  cmake -S . -B "$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVELA_SANITIZE=$sanitize
  cmake --build "$variant" -j "$jobs"
  ctest --test-dir "$variant" --output-on-failure -j "$jobs" </dev/null
done
