"""Quotients of integers (exact, DECIMAL(38, 18) or, by an integer literal,
an integer) against the same queries dividing a DOUBLE, in SQL mode through
unixODBC, each checked against SQLite on the same rows.

Loads integer_quotient_bench.t (id int PRIMARY KEY, g int, k bigint; ROWS
rows, g = id // 2, k = id * 7919) on the plain test node once per row count,
then runs each pair of queries through each driver library (QueryMode 0) in a
process of its own, ORVEL_BENCH_ROUNDS times in turn (default 3). Prints the
statement's median CPU seconds (execute to the last row), its cost per row
beyond a scan that only counts the same columns, and the ratio of the
integer form to the DOUBLE form in the same run. Both forms' rows are
compared with SQLite's query (as a multiset, numbers to 12 digits); a
difference fails the run.

Usage: /usr/bin/python3 bench/integer_quotient_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 500,000 rows; a baseline, such as
an earlier build, runs the same queries in the same run). The node is
ORVEL_TEST_CASSANDRA_PLAIN (host:port); ORVEL_BENCH_KEYSPACE (default
integer_quotient_bench) holds the rows; ORVEL_BENCH_QUERIES (labels,
comma-separated) runs only those queries. Not a test: it prints figures.
"""
import os
import sqlite3
import statistics
import sys

from sql_mode_sort_join_bench import bench_session, load_table, digest, drivers_of, in_child, odbc_query, register

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "integer_quotient_bench")


def make_rows(count):
    return [(i, i // 2, i * 7919) for i in range(count)]


# (label, integer form, DOUBLE form, SQLite's query, a scan of the same columns that only counts them).
QUERIES = [
    ("sum of quotients", "SELECT SUM(id / (g + 1)) FROM {ks}t", "SELECT SUM(CAST(id AS DOUBLE) / (g + 1)) FROM {ks}t",
     "SELECT SUM(CAST(id AS REAL) / (g + 1)) FROM t", "SELECT COUNT(id), COUNT(g) FROM {ks}t"),
    ("sum of wide quotients", "SELECT SUM(k / (g + 100000)) FROM {ks}t",
     "SELECT SUM(CAST(k AS DOUBLE) / (g + 100000)) FROM {ks}t", "SELECT SUM(CAST(k AS REAL) / (g + 100000)) FROM t",
     "SELECT COUNT(k), COUNT(g) FROM {ks}t"),
    ("group by quotient", "SELECT id / 10, COUNT(*) FROM {ks}t GROUP BY id / 10",
     "SELECT CAST(id AS DOUBLE) / 10, COUNT(*) FROM {ks}t GROUP BY CAST(id AS DOUBLE) / 10",
     "SELECT CAST(id AS REAL) / 10, COUNT(*) FROM t GROUP BY CAST(id AS REAL) / 10", "SELECT COUNT(id) FROM {ks}t"),
]


def main():
    drivers, count = drivers_of(sys.argv[1:], 500000)
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    rows = make_rows(count)
    cluster, session = bench_session(host, port, KEYSPACE)
    load_table(session, KEYSPACE, "t", "id int PRIMARY KEY, g int, k bigint", rows)
    cluster.shutdown()
    register(drivers, host, port)
    database = sqlite3.connect(":memory:")
    database.execute("CREATE TABLE t (id INTEGER, g INTEGER, k INTEGER)")
    database.executemany("INSERT INTO t VALUES (?, ?, ?)", rows)
    print("%d rows; statement CPU s (median of %d), µs a row beyond the scan; integer / DOUBLE" % (count, rounds))
    mismatches = 0
    chosen = os.environ.get("ORVEL_BENCH_QUERIES")
    for label, exact, double, expected_text, scan in QUERIES:
        if chosen and label not in chosen.split(","):
            continue
        expected = digest(database.execute(expected_text).fetchall(), None)
        line = label
        medians = {}
        for name, _ in drivers:
            seconds = {"integer": [], "double": [], "scan": []}
            failed = False
            for _ in range(rounds):
                for form, text in (("integer", exact), ("double", double), ("scan", scan)):
                    figures = in_child(odbc_query(name + "_dsn", text.format(ks=KEYSPACE + ".")), None)
                    if figures is None:
                        failed = True
                        continue
                    seconds[form].append(figures[6])
                    if "scan" != form and figures[4] != expected:
                        mismatches += 1
                        line += " ROWS DIFFER (%s)" % text[:60]
            if failed:
                line += "\n  %-8s failed" % name
                continue
            median = {form: statistics.median(values) for form, values in seconds.items()}
            medians[name] = median
            beyond = {form: 1e6 * (median[form] - median["scan"]) / count for form in ("integer", "double")}
            line += "\n  %-8s integer %6.3f s (%5.2f µs)  DOUBLE %6.3f s (%5.2f µs)  scan %6.3f s  ratio %5.2f" % (
                name, median["integer"], beyond["integer"], median["double"], beyond["double"], median["scan"],
                median["integer"] / max(median["double"], 1e-3))
        if "baseline" in medians and "driver" in medians:
            line += "\n  driver/baseline: integer %.2fx, DOUBLE %.2fx" % tuple(
                medians["driver"][form] / max(medians["baseline"][form], 1e-3) for form in ("integer", "double"))
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's" % mismatches)


if __name__ == "__main__":
    main()
