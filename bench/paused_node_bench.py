"""Scans while one node of three is paused: the driver's statements against
plain CQL requests sent in the same run.

Needs the project's three-node cluster (scripts/cassandra start cluster).
Loads paused_node_bench.scanned (3,000 rows, replicated {'dc1': 2, 'dc2':
1}), then pauses cluster2 (SIGSTOP) for PAUSE seconds (default 20) and
resumes it. Throughout, at ONE and at QUORUM:

- the driver: two connections per level (DRIVER_LIBRARY through pyodbc,
  all three nodes as contact points, pages of 200 rows) run the scan
  "SELECT COUNT(*), MIN(id) FROM scanned WHERE v + 0 = ?" again and again;
- the baseline: every half second a new plain CQL connection to each node
  that runs (cluster1, cluster3) reads the table in pages of 200 rows
  ("SELECT id, v FROM scanned") with no retry, as any client's single
  request does.

For each level it prints the longest scan before the pause, the longest
during it, how many ended during it and how many failed, for the driver
and for the baseline's requests to each coordinator; then the time into
the pause from which the coordinators answered a plain request sent
during it, and by when the driver's scans running at that time had ended
(and the ratio of the two). A coordinator chooses the replicas of a range
read itself and does not send it to a further replica when one is slow,
so at QUORUM a coordinator that counts on the paused replica holds every
such read, times it out and holds it again when sent again, until its own
request to the replica expires (its dynamic snitch then scores the
replica slow) or its failure detector takes the node for down; the
baseline shows when that is, which no client can bring forward.

Usage: /usr/bin/python3 bench/paused_node_bench.py DRIVER_LIBRARY.
scripts/cassandra restarts the cluster first (its nodes' dynamic snitch
otherwise remembers an earlier pause and avoids the node); --no-restart
keeps it. ORVEL_BENCH_PAUSE sets the pause in seconds. Not a test: it
prints figures.
"""
import os
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts", "cassandra.d"))
import probe  # noqa: E402

SCRIPT = os.path.join(ROOT, "scripts", "cassandra")
NODES = {"cluster1": "127.0.0.4", "cluster2": "127.0.0.5", "cluster3": "127.0.0.6"}
PAUSED = "cluster2"
KEYSPACE = "paused_node_bench"
ROWS = 3000
PAGE = 200
LEVELS = {"ONE": (1, 0x0001), "QUORUM": (4, 0x0004)}


class Cql:
    """One plain native-protocol v4 connection, no retry."""

    def __init__(self, address, timeout=120):
        self.sock = socket.create_connection((address, 9042), timeout=timeout)
        self.request(probe.OP_STARTUP, probe.string_map({"CQL_VERSION": "3.0.0"}))

    def request(self, opcode, body):
        self.sock.sendall(probe.frame(1, opcode, body))
        _version, flags, _stream, op, length = struct.unpack(">BBhBI", probe.read_exact(self.sock, 9))
        payload = probe.read_exact(self.sock, length)
        if flags & 0x08:  # warnings before the body
            count, offset = struct.unpack(">H", payload[:2])[0], 2
            for _ in range(count):
                offset += 2 + struct.unpack(">H", payload[offset:offset + 2])[0]
            payload = payload[offset:]
        if op == probe.OP_ERROR:
            size = struct.unpack(">H", payload[4:6])[0]
            raise ConnectionError(payload[6:6 + size].decode(errors="replace"))
        return payload

    def query(self, text, consistency, paging_state=None):
        """The paging state of the next page, or None."""
        raw = text.encode()
        flags = 0x04 | (0x08 if paging_state else 0)
        body = struct.pack(">i", len(raw)) + raw + struct.pack(">HBi", consistency, flags, PAGE)
        if paging_state:
            body += struct.pack(">i", len(paging_state)) + paging_state
        payload = self.request(probe.OP_QUERY, body)
        if len(payload) < 16 or struct.unpack(">i", payload[:4])[0] != 2:
            return None
        metadata_flags = struct.unpack(">i", payload[4:8])[0]
        if not metadata_flags & 0x0002:
            return None
        size = struct.unpack(">i", payload[12:16])[0]
        return payload[16:16 + size]

    def close(self):
        self.sock.close()


def load():
    cql = Cql(NODES["cluster1"])
    cql.query(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
              "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}", 0x0001)
    cql.query(f"DROP TABLE IF EXISTS {KEYSPACE}.scanned", 0x0001)
    cql.query(f"CREATE TABLE {KEYSPACE}.scanned (id int PRIMARY KEY, v int)", 0x0001)
    time.sleep(2)  # the other nodes learn the table
    for first in range(0, ROWS, 20):
        inserts = " ".join(f"INSERT INTO {KEYSPACE}.scanned (id, v) VALUES ({i}, {i % 10});"
                           for i in range(first, first + 20))
        cql.query(f"BEGIN UNLOGGED BATCH {inserts} APPLY BATCH", 0x0005)
    cql.close()


class Record:
    def __init__(self):
        self.lock = threading.Lock()
        self.items = []  # (who, level, start, end, error)

    def add(self, *item):
        with self.lock:
            self.items.append(item)


def driver_loop(library, level, record, stop):
    import pyodbc
    connection = pyodbc.connect(
        f"DRIVER={library};Host={','.join(NODES.values())};Port=9042;QueryMode=0;RowsPerPage={PAGE};"
        f"TunableConsistency={LEVELS[level][0]};", autocommit=True)
    cursor = connection.cursor()
    text = f"SELECT COUNT(*), MIN(id) FROM {KEYSPACE}.scanned WHERE v + 0 = ?"
    round_number = 0
    while not stop.is_set():
        wanted = round_number % 10
        round_number += 1
        start = time.monotonic()
        error = ""
        try:
            row = cursor.execute(text, wanted).fetchone()
            if (row[0], row[1]) != (ROWS // 10, wanted):
                error = f"wrong: {tuple(row)}"
        except pyodbc.Error as failure:
            error = str(failure)[:120]
        record.add("driver", level, start, time.monotonic(), error)
    connection.close()


def baseline_scan(node, level, record):
    start = time.monotonic()
    error = ""
    try:
        cql = Cql(NODES[node])
        start = time.monotonic()
        state = None
        while True:
            state = cql.query(f"SELECT id, v FROM {KEYSPACE}.scanned", LEVELS[level][1], state)
            if not state:
                break
        cql.close()
    except (OSError, ConnectionError) as failure:
        error = str(failure)[:120]
    record.add(node, level, start, time.monotonic(), error)


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--no-restart"]
    if len(arguments) != 1:
        sys.exit(__doc__)
    library = os.path.abspath(arguments[0])
    pause = float(os.environ.get("ORVEL_BENCH_PAUSE", "20"))
    if "--no-restart" not in sys.argv:
        subprocess.run([SCRIPT, "stop", "cluster"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([SCRIPT, "start", "cluster"], check=True, stdout=subprocess.DEVNULL)
    load()
    record = Record()
    stop = threading.Event()
    threads = [threading.Thread(target=driver_loop, args=(library, level, record, stop))
               for level in LEVELS for _ in range(2)]
    for thread in threads:
        thread.start()
    time.sleep(3)
    baseline = []

    def send_baseline():
        for level in LEVELS:
            for node in ("cluster1", "cluster3"):
                thread = threading.Thread(target=baseline_scan, args=(node, level, record))
                thread.start()
                baseline.append(thread)

    for _ in range(4):
        send_baseline()
        time.sleep(0.5)
    subprocess.run([SCRIPT, "pause", PAUSED], check=True, stdout=subprocess.DEVNULL)
    paused = time.monotonic()
    try:
        while time.monotonic() < paused + pause:
            send_baseline()
            time.sleep(0.5)
    finally:
        subprocess.run([SCRIPT, "resume", PAUSED], check=True, stdout=subprocess.DEVNULL)
    resumed = time.monotonic()
    time.sleep(2)
    stop.set()
    for thread in threads + baseline:
        thread.join()

    print(f"{PAUSED} paused {pause:.0f} s; scans of {ROWS} rows in pages of {PAGE}; times from the pause")
    print(f"{'level':7} {'who':9} {'usual s':>8} {'longest s':>10} {'ended in pause':>15} {'failed':>7}")
    for level in LEVELS:
        for who in ("driver", "cluster1", "cluster3"):
            items = [item for item in record.items if item[0] == who and item[1] == level]
            before = [end - start for _, _, start, end, _ in items if end < paused]
            during = [item for item in items if item[3] >= paused and item[2] < resumed]
            longest = max([end - start for _, _, start, end, _ in during], default=0.0)
            ended = sum(1 for item in during if item[3] < resumed)
            failed = sum(1 for item in during if item[4])
            print(f"{level:7} {who:9} {max(before, default=0.0):8.2f} {longest:10.2f} {ended:15d} {failed:7d}")
        # When the coordinators stopped counting on the paused node: the first
        # answer to a plain request sent during the pause. Then when the
        # driver's scans running by that time had all ended.
        answered = [end - paused for who, lvl, start, end, error in record.items
                    if who != "driver" and lvl == level and start >= paused and end < resumed and not error]
        if not answered:
            print(f"{level:7} no plain request sent during the pause was answered before it ended")
            continue
        spared = min(answered)
        caught_up = max([end - paused for who, lvl, start, end, _ in record.items
                         if who == "driver" and lvl == level and start - paused <= spared and end >= paused],
                        default=0.0)
        print(f"{level:7} coordinators answered plain requests from {spared:.1f} s; the driver's scans"
              f" running then had ended by {caught_up:.1f} s ({caught_up / max(spared, 0.1):.2f} x)")
    errors = {item[4] for item in record.items if item[4]}
    for error in sorted(errors):
        print("failure:", error)


if __name__ == "__main__":
    main()
