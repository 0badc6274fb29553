"""A text column compared with a literal of 10 characters, 1 MB and 2 MB in
SQL mode, through unixODBC and one or two driver libraries.

Loads engine_bench.literal_rows (id int PRIMARY KEY, v text; ROWS rows of
10-character text) on the plain test node once per row count, then runs
SELECT COUNT(*) ... WHERE v = '<literal>' (and <>) through each driver
library (QueryMode 0) in a child process of its own, as
sql_mode_sort_join_bench.py does. The figures are the wall and CPU seconds
of each query, and the count, which must equal the one the rows give.

Usage: /usr/bin/python3 bench/sql_mode_long_literal_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 200,000 rows; a baseline library
runs the same queries in the same run). The node is
ORVEL_TEST_CASSANDRA_PLAIN (host:port); ORVEL_BENCH_KEYSPACE names another
keyspace than engine_bench. Run a Release build. Not a test: it prints its
figures.
"""
import os
import sys
import time

from cassandra.cluster import Cluster
from cassandra.concurrent import execute_concurrent_with_args

from sql_mode_sort_join_bench import digest, drivers_of, in_child, odbc_query, register

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "engine_bench")
LENGTHS = [("10 chars", 10), ("1 MB", 1 << 20), ("2 MB", 2 << 20)]


def value_of(i):
    return "v%09d" % (i % 1000)


def load(host, port, count):
    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    session.default_timeout = 120
    session.execute(
        "CREATE KEYSPACE IF NOT EXISTS %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"
        % KEYSPACE)
    session.execute("CREATE TABLE IF NOT EXISTS %s.loaded (name text PRIMARY KEY, rows int)" % KEYSPACE)
    loaded = session.execute("SELECT rows FROM %s.loaded WHERE name = 'literal_rows'" % KEYSPACE).one()
    if loaded is None or loaded[0] != count:
        session.execute("DROP TABLE IF EXISTS %s.literal_rows" % KEYSPACE)
        session.execute("CREATE TABLE %s.literal_rows (id int PRIMARY KEY, v text)" % KEYSPACE)
        insert = session.prepare("INSERT INTO %s.literal_rows (id, v) VALUES (?, ?)" % KEYSPACE)
        execute_concurrent_with_args(session, insert, [(i, value_of(i)) for i in range(count)], concurrency=200)
        session.execute("INSERT INTO %s.loaded (name, rows) VALUES ('literal_rows', %d)" % (KEYSPACE, count))
    cluster.shutdown()


def main():
    drivers, count = drivers_of(sys.argv[1:], 200000)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    load(host, port, count)
    register(drivers, host, port)

    print("%d rows of 10 characters; wall and CPU seconds of SELECT COUNT(*) with the literal" % count)
    mismatches = 0
    for label, length in LENGTHS:
        # The short literal matches a thousandth of the rows; the long ones none.
        literal = value_of(7) if length <= 10 else (value_of(7) * (length // 10 + 1))[:length]
        for operator, expected in (("=", count // 1000 if length <= 10 else 0),
                                   ("<>", count - count // 1000 if length <= 10 else count)):
            query = "SELECT COUNT(*) FROM %s.literal_rows WHERE v %s '%s'" % (KEYSPACE, operator, literal)
            line = "%-9s %-2s" % (label, operator)
            for name, _ in drivers:
                start = time.monotonic()
                figures = in_child(odbc_query(name + "_dsn", query), None)
                wall = time.monotonic() - start
                if not figures:
                    line += "  %s failed" % name
                    mismatches += 1
                    continue
                line += "  %s %7.2f s wall %7.2f s CPU" % (name, wall, figures[0])
                if figures[3] != digest([(expected,)], None):
                    line += " COUNT DIFFERS"
                    mismatches += 1
            print(line, flush=True)
    if mismatches:
        sys.exit("%d queries failed or counted wrong" % mismatches)


if __name__ == "__main__":
    main()
