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
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
# How fast each fuzz target ran: the executions a second of its last status line.
awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
     test ~ /^fuzz\./ && /exec\/s: / { line[test] = $0 }
     END { for (t in line) { match(line[t], /exec\/s: [0-9]+/); print t ": " substr(line[t], RSTART, RLENGTH) } }' \
  Testing/Temporary/LastTest.log | sort
