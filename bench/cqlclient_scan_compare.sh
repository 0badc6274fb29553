#!/usr/bin/env bash
# Scans 1,000,000 rows of ten mixed columns from the plain test node with our
# client (CQLClientBench, BM_ScanMillionMixedRows; loads the table on first
# use) and with the Python reference client, and prints rows per second and
# CPU time per row of each client and of the node over the same scan.
#
# Usage: bench/cqlclient_scan_compare.sh [BUILD_DIR]
#   BUILD_DIR: where the benchmarks are built (default: build, as the README
#   says); CQLClientBench is built there first.
# The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port) when set, so nodes started
# from any checkout can be measured; otherwise this checkout's plain node.
# ORVEL_BENCH_SERVER_PID overrides the node's process, found otherwise as the
# process listening on that address.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

if [[ -z ${ORVEL_TEST_CASSANDRA_PLAIN:-} ]]; then
  eval "$("$root/scripts/cassandra" env)"
fi
endpoint=$ORVEL_TEST_CASSANDRA_PLAIN
host=${endpoint%:*}
port=${endpoint##*:}
[[ $host != "$endpoint" ]] || port=9042
export ORVEL_TEST_CASSANDRA_PLAIN=$host:$port

if [[ -z ${ORVEL_BENCH_SERVER_PID:-} ]]; then
  ORVEL_BENCH_SERVER_PID=$(ss -Hltnp "src $host:$port" 2>/dev/null | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -n 1)
fi
[[ -n $ORVEL_BENCH_SERVER_PID ]] || { echo "no node listens on $host:$port" >&2; exit 1; }
export ORVEL_BENCH_SERVER_PID

[[ -f $build/build.ninja ]] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target CQLClientBench -j "${ORVEL_JOBS:-3}"
bench=$build/bin/CQLClientBench

"$bench" --benchmark_filter=BM_ScanMillionMixedRows --benchmark_counters_tabular=true
/usr/bin/python3 "$root/bench/cqlclient_scan_python.py"
