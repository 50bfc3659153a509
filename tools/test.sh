#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test; then
# builds the tests again in release form with the machine's default compiler and runs them there
# too, since the two compilers lay a program out differently and a fault may show in one only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=build-test
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKLV_SANITIZE=ON -DKLV_TESTS=ON -DKLV_FUZZ=ON >/dev/null
cmake --build "$build"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
release=build-release
(unset CC CXX; cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKLV_SANITIZE=OFF -DKLV_TESTS=ON -DKLV_FUZZ=OFF -DKLV_BENCH=OFF >/dev/null)
cmake --build "$release"
cd "$release"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
