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
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)") || status=$?
# How fast each fuzz target ran: ctest keeps a passing test's output in its log only, where
# libFuzzer's closing line gives the executions a second.
awk '/^[0-9]+\/[0-9]+ Test: fuzz\./ { name = $3 }
     name != "" && /[[:space:]]DONE / && match($0, /exec\/s: [0-9]+/) {
         print name ": " substr($0, RSTART + 8, RLENGTH - 8) " executions a second"; name = ""
     }' "$build/Testing/Temporary/LastTest.log"
[ "$status" -eq 0 ] || exit "$status"
release=build-release
(unset CC CXX; cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKLV_SANITIZE=OFF -DKLV_TESTS=ON -DKLV_FUZZ=OFF -DKLV_BENCH=OFF >/dev/null)
cmake --build "$release"
cd "$release"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
