#!/usr/bin/env bash
# Scans 1,000,000 rows of ten mixed columns from the plain test node with our
# client (CQLClientBench, BM_ScanMillionMixedRows; loads the table on first
# use) and with the Python reference client, and prints rows per second and
# CPU time per row of each client and of the node over the same scan.
#
# Usage: bench/cqlclient_scan_compare.sh [BUILD_DIR]
#   BUILD_DIR: a Release build with -DORVEL_BUILD_BENCH=ON (build-cqlcheck-release)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-cqlcheck-release}
bench=$build/bin/CQLClientBench
[[ -x $bench ]] || { echo "no $bench: build the CQLClientBench target in Release first" >&2; exit 1; }

eval "$("$root/scripts/cassandra" env)"
status=$("$root/scripts/cassandra" status plain)
pid=$(sed -n 's/.*(pid \([0-9]*\)).*/\1/p' <<<"$status")
[[ -n $pid ]] || { echo "the plain node is not running: $status" >&2; exit 1; }
export ORVEL_BENCH_SERVER_PID=$pid

"$bench" --benchmark_filter=BM_ScanMillionMixedRows --benchmark_counters_tabular=true
/usr/bin/python3 "$root/bench/cqlclient_scan_python.py"
