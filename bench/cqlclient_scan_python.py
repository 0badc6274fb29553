"""The Python reference client over the scan of BM_ScanMillionMixedRows.

Reads every value of cqlclient_bench.mixed (loaded by CQLClientBench) with
pages of 10,000 rows over protocol v4 and prints rows per second, this
process's CPU time per row and the node's (ORVEL_BENCH_SERVER_PID) over the
same scan. Run with /usr/bin/python3 (Debian's python3-cassandra).
"""
import os
import resource
import time

from cassandra.cluster import EXEC_PROFILE_DEFAULT, Cluster, ExecutionProfile
from cassandra.query import SimpleStatement, tuple_factory

COLUMNS = "id, big, name, ratio, flag, ts, uid, amount, data, nums"


def process_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def server_cpu():
    """utime + stime of the node's process in seconds, or None."""
    pid = os.environ.get("ORVEL_BENCH_SERVER_PID")
    if not pid:
        return None
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state); utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    profile = ExecutionProfile(row_factory=tuple_factory, request_timeout=60)
    cluster = Cluster([host], port=int(port), protocol_version=4,
                      execution_profiles={EXEC_PROFILE_DEFAULT: profile})
    session = cluster.connect()
    statement = SimpleStatement(f"SELECT {COLUMNS} FROM cqlclient_bench.mixed", fetch_size=10000)
    client0, server0, wall0 = process_cpu(), server_cpu(), time.monotonic()
    rows = 0
    checksum = 0
    for row in session.execute(statement):
        for value in row:
            checksum ^= hash(value) if not isinstance(value, list) else sum(value)
        rows += 1
    wall = time.monotonic() - wall0
    client = process_cpu() - client0
    server = server_cpu() - server0 if server0 is not None else None
    cluster.shutdown()
    print(f"python rows={rows} wall_s={wall:.2f} rows_per_s={rows / wall:.0f} "
          f"client_cpu_us_per_row={client / rows * 1e6:.2f}" +
          (f" server_cpu_us_per_row={server / rows * 1e6:.2f} client_over_server={client / server:.3f}"
           if server else ""))


if __name__ == "__main__":
    main()
