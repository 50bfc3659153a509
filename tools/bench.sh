#!/usr/bin/env bash
# Builds the benchmarks in release form and runs them, each printing its ratios. libmodbus, the
# baseline the transport benchmark sets beside ours, is installed for them only. The soak runs
# when its length in seconds is given: bash tools/bench.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
if ! dpkg-query -W -f='${Status}' libmodbus-dev 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libmodbus-dev
fi
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKLV_TESTS=ON -DKLV_BENCH=ON >/dev/null
cmake --build "$build" --target bench_decode bench_transport bench_waits bench_soak
export QT_QPA_PLATFORM=offscreen
for b in decode transport waits; do
  "$build/bin/bench_$b"
done
if [ $# -gt 0 ]; then
  "$build/bin/bench_soak" "$1"
fi
