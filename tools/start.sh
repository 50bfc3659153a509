#!/usr/bin/env bash
# Builds the application and the simulated instrument (nothing else) and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=build
# The simulator's build lives beside the tests', so they are configured, but only the two
# programs are built.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLV_TESTS=ON >/dev/null
cmake --build "$build" --target klv6401 klv-sim
exec "$build/bin/klv6401" "$@"
