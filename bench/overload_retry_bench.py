"""Heavy scans on the healthy three-node cluster, no node paused: how many
scans the coordinators ran per statement, through the client library the
driver links (with the driver's node time-out, 2 s) against plain CQL
requests sent with no retry in the same run.

Needs the project's three-node cluster (scripts/cassandra start cluster).
Loads overload_retry_bench.scanned (ROWS rows, default 1,000,000,
replicated {'dc1': 2, 'dc2': 1}) unless it holds them already. Then, for
each client in turn, THREADS threads (default 32) run
"SELECT id FROM scanned WHERE v = -1 ALLOW FILTERING" (no row matches: one
page, a scan of the whole table) at QUORUM for SECONDS seconds (default
60); the coordinators time many of them out. The scans the coordinators
ran are read from each node's system_views.coordinator_scan_latency
before and after. It prints, per client: statements, failures, the
median time of a failing call, coordinator scans per statement, and the
ratio of the library's to the baseline's scans per statement.

Usage: python3 bench/overload_retry_bench.py build/lib/libcassandraodbc.so
(the driver library exports the client library's cass_ functions).
ORVEL_BENCH_ROWS, ORVEL_BENCH_THREADS, ORVEL_BENCH_SECONDS change the
figures. Not a test: it prints figures.
"""
import collections
import ctypes
import os
import statistics
import struct
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from paused_node_bench import NODES, Cql  # noqa: E402

KEYSPACE = "overload_retry_bench"
ROWS = int(os.environ.get("ORVEL_BENCH_ROWS", "1000000"))
THREADS = int(os.environ.get("ORVEL_BENCH_THREADS", "32"))
SECONDS = float(os.environ.get("ORVEL_BENCH_SECONDS", "60"))
QUORUM = 0x0004
SCAN = f"SELECT id FROM {KEYSPACE}.scanned WHERE v = -1 ALLOW FILTERING"


def rows_of(payload):
    """The cells of a Rows result, row by row (bytes or None)."""
    kind, flags, columns = struct.unpack(">iii", payload[:12])
    assert kind == 2, kind
    offset = 12
    if flags & 0x0002:
        size = struct.unpack(">i", payload[offset:offset + 4])[0]
        offset += 4 + max(size, 0)
    if not flags & 0x0004:
        def skip_string(at):
            return at + 2 + struct.unpack(">H", payload[at:at + 2])[0]
        if flags & 0x0001:
            offset = skip_string(skip_string(offset))
        for _ in range(columns):
            if not flags & 0x0001:
                offset = skip_string(skip_string(offset))
            offset = skip_string(offset)
            kind_id = struct.unpack(">H", payload[offset:offset + 2])[0]
            assert kind_id < 0x20, "simple column types only"
            offset += 2
    count = struct.unpack(">i", payload[offset:offset + 4])[0]
    offset += 4
    rows = []
    for _ in range(count):
        row = []
        for _ in range(columns):
            size = struct.unpack(">i", payload[offset:offset + 4])[0]
            offset += 4
            row.append(payload[offset:offset + size] if size >= 0 else None)
            offset += max(size, 0)
        rows.append(row)
    return rows


def query_rows(cql, text, consistency=0x0001):
    raw = text.encode()
    body = struct.pack(">i", len(raw)) + raw + struct.pack(">HB", consistency, 0)
    import probe
    return rows_of(cql.request(probe.OP_QUERY, body))


def coordinator_scans():
    """The scans each node coordinated on the table so far, summed."""
    total = 0
    for address in NODES.values():
        cql = Cql(address)
        rows = query_rows(cql, "SELECT count FROM system_views.coordinator_scan_latency WHERE keyspace_name = "
                               f"'{KEYSPACE}' AND table_name = 'scanned'")
        cql.close()
        total += sum(struct.unpack(">q", row[0])[0] for row in rows if row[0])
    return total


def load():
    cql = Cql(NODES["cluster1"])
    cql.query(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
              "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}", 0x0001)
    cql.query(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.scanned (id int PRIMARY KEY, v int)", 0x0001)
    cql.query(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.loaded (k int PRIMARY KEY, rows int)", 0x0001)
    time.sleep(2)  # the other nodes learn the tables
    loaded = query_rows(cql, f"SELECT rows FROM {KEYSPACE}.loaded WHERE k = 0", 0x0005)
    if loaded and loaded[0][0] and struct.unpack(">i", loaded[0][0])[0] == ROWS:
        cql.close()
        return
    print(f"loading {ROWS} rows", flush=True)
    cql.close()

    def writer(part, parts):
        connection = Cql(list(NODES.values())[part % 3])
        for first in range(part * 50, ROWS, parts * 50):
            inserts = " ".join(f"INSERT INTO {KEYSPACE}.scanned (id, v) VALUES ({i}, {i % 10});"
                               for i in range(first, min(first + 50, ROWS)))
            connection.query(f"BEGIN UNLOGGED BATCH {inserts} APPLY BATCH", 0x0001)
        connection.close()

    writers = [threading.Thread(target=writer, args=(part, 12)) for part in range(12)]
    for thread in writers:
        thread.start()
    for thread in writers:
        thread.join()
    cql = Cql(NODES["cluster1"])
    cql.query(f"INSERT INTO {KEYSPACE}.loaded (k, rows) VALUES (0, {ROWS})", 0x0005)
    cql.close()


class Library:
    """The client library's session, set up as the driver sets it up."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        lib.cass_cluster_new.restype = ctypes.c_void_p
        lib.cass_session_new.restype = ctypes.c_void_p
        lib.cass_session_connect.restype = ctypes.c_void_p
        lib.cass_session_connect.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.cass_session_execute.restype = ctypes.c_void_p
        lib.cass_session_execute.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.cass_statement_new.restype = ctypes.c_void_p
        lib.cass_statement_new.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
        for name in ("cass_statement_set_consistency", "cass_statement_set_is_idempotent"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.cass_statement_free.argtypes = [ctypes.c_void_p]
        lib.cass_future_error_code.argtypes = [ctypes.c_void_p]
        lib.cass_future_free.argtypes = [ctypes.c_void_p]
        lib.cass_cluster_set_contact_points.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        for name in ("cass_cluster_set_node_timeout", "cass_cluster_set_request_timeout",
                     "cass_cluster_set_connect_timeout"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_uint]
        lib.cass_session_free.argtypes = [ctypes.c_void_p]
        lib.cass_cluster_free.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.cluster = lib.cass_cluster_new()
        lib.cass_cluster_set_contact_points(self.cluster, ",".join(NODES.values()).encode())
        lib.cass_cluster_set_connect_timeout(self.cluster, 30000)
        lib.cass_cluster_set_request_timeout(self.cluster, 2147483647)
        lib.cass_cluster_set_node_timeout(self.cluster, 2000)
        self.session = lib.cass_session_new()
        future = lib.cass_session_connect(self.session, self.cluster)
        code = lib.cass_future_error_code(future)
        lib.cass_future_free(future)
        assert code == 0, f"connect failed: {code:#x}"

    def scan(self):
        """The failure ("" for none)."""
        lib = self.lib
        statement = lib.cass_statement_new(SCAN.encode(), 0)
        lib.cass_statement_set_consistency(statement, QUORUM)
        lib.cass_statement_set_is_idempotent(statement, 1)  # the driver marks every SELECT so
        future = lib.cass_session_execute(self.session, statement)
        code = lib.cass_future_error_code(future)  # waits
        lib.cass_future_free(future)
        lib.cass_statement_free(statement)
        return f"error {code:#x}" if code else ""

    def close(self):
        self.lib.cass_session_free(self.session)
        self.lib.cass_cluster_free(self.cluster)


def run(name, make_scan):
    before = coordinator_scans()
    calls = []  # (seconds, failed)
    lock = threading.Lock()
    stop = threading.Event()

    def loop(index):
        scan = make_scan(index)
        while not stop.is_set():
            start = time.monotonic()
            failed = scan()
            with lock:
                calls.append((time.monotonic() - start, failed))

    threads = [threading.Thread(target=loop, args=(index,)) for index in range(THREADS)]
    for thread in threads:
        thread.start()
    time.sleep(SECONDS)
    stop.set()
    for thread in threads:
        thread.join()
    time.sleep(1)
    scans = coordinator_scans() - before
    failures = [seconds for seconds, failed in calls if failed]
    median = statistics.median(failures) if failures else 0.0
    ratio = scans / len(calls) if calls else 0.0
    print(f"{name}: {len(calls)} statements, {len(failures)} failed (median failing call {median:.1f} s), "
          f"{scans} coordinator scans: {ratio:.2f} per statement", flush=True)
    for failure, count in collections.Counter(failed for _, failed in calls if failed).most_common():
        print(f"  {count} x {failure}")
    return ratio


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    load()
    library = Library(os.path.abspath(sys.argv[1]))
    ours = run("client library", lambda index: library.scan)
    library.close()

    def plain(index):
        cql = Cql(list(NODES.values())[index % 3], timeout=600)

        def scan():
            try:
                cql.query(SCAN, QUORUM)
                return ""
            except ConnectionError as error:
                return str(error)[:60]
        return scan

    baseline = run("plain CQL, no retry", plain)
    if baseline:
        print(f"ratio of scans per statement, client library to baseline: {ours / baseline:.2f}")


if __name__ == "__main__":
    main()
