#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=build-test
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKLV_SANITIZE=ON -DKLV_TESTS=ON -DKLV_FUZZ=ON >/dev/null
cmake --build "$build"
cd "$build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" || status=$?
# How fast each fuzz target ran: ctest keeps a passing test's output in its log only, where
# libFuzzer's closing line gives the executions a second.
awk '/^[0-9]+\/[0-9]+ Test: fuzz\./ { name = $3 }
     name != "" && /[[:space:]]DONE / && match($0, /exec\/s: [0-9]+/) {
         print name ": " substr($0, RSTART + 8, RLENGTH - 8) " executions a second"; name = ""
     }' Testing/Temporary/LastTest.log
exit "$status"
