"""Equalities of a BIGINT with a DOUBLE (compared by their exact values)
against the same shapes with both sides BIGINT, in SQL mode through unixODBC,
each checked against SQLite on the same rows.

Loads int_double_equality_bench.t (id int PRIMARY KEY, b bigint, d double,
e bigint; ROWS rows) on the plain test node once per row count: b = i, and
d = 2i as a double (e the same as a BIGINT), every tenth row near 2^53 where
a double rounds odd integers. Runs an equi-join of the table with itself
(b = d against b = e), an IN list of IN_VALUES values (b against DOUBLE
values, against BIGINT values; d against BIGINT literals, e against the
same), a correlated count over a range of 2,000 outer rows (d between
bounds from b against e between them) and a REAL against an INTEGER
sub-query (against a REAL one) through
each driver library (QueryMode 0);
prints the query's CPU seconds (driver process) and the ratio of the
BIGINT-against-DOUBLE shape to its all-BIGINT twin in the same run.

Usage: /usr/bin/python3 bench/int_double_equality_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 20,000 rows, IN list of 10,000
values). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port);
ORVEL_BENCH_KEYSPACE (default int_double_equality_bench) holds the rows;
ORVEL_BENCH_IN_VALUES sets the list's length. Not a test: it prints figures.
"""
import os
import sqlite3
import sys

from sql_mode_sort_join_bench import bench_session, load_table, digest, drivers_of, in_child, odbc_query, register

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "int_double_equality_bench")
NEAR = 2 ** 53


def make_rows(count):
    rows = []
    for i in range(count):
        base = NEAR if 0 == i % 10 else 0
        d = float(base + 2 * i + (i % 3))
        rows.append((i, base + i, d, int(d)))
    return rows


def queries(in_values):
    doubles = ", ".join("CAST(%d AS DOUBLE)" % (2 * v) for v in range(in_values))
    bigints = ", ".join("CAST(%d AS BIGINT)" % (2 * v) for v in range(in_values))
    # Literals past 32 bits, near 2^53 where a double rounds odd ones.
    big_literals = ", ".join("%d" % (NEAR + 2 * v + v % 3) for v in range(in_values))
    return [
        ("join", "SELECT a.id, c.id FROM {ks}t a JOIN {ks}t c ON a.b = c.d",
         "SELECT a.id, c.id FROM {ks}t a JOIN {ks}t c ON a.b = c.e"),
        ("in list", "SELECT id FROM {ks}t WHERE b IN (%s)" % doubles,
         "SELECT id FROM {ks}t WHERE b IN (%s)" % bigints),
        ("double in BIGINT literals", "SELECT id FROM {ks}t WHERE d IN (%s)" % big_literals,
         "SELECT id FROM {ks}t WHERE e IN (%s)" % big_literals),
        ("correlated range", "SELECT a.id, (SELECT COUNT(*) FROM {ks}t c WHERE c.d >= a.b + 1 AND c.d <= a.b + 4) "
         "FROM {ks}t a WHERE a.id < 2000",
         "SELECT a.id, (SELECT COUNT(*) FROM {ks}t c WHERE c.e >= a.b + 1 AND c.e <= a.b + 4) "
         "FROM {ks}t a WHERE a.id < 2000"),
        ("REAL in INTEGER sub-query", "SELECT id FROM {ks}t WHERE CAST(b AS REAL) IN (SELECT id FROM {ks}t)",
         "SELECT id FROM {ks}t WHERE CAST(b AS REAL) IN (SELECT CAST(id AS REAL) FROM {ks}t)"),
    ]


def load(host, port, rows):
    cluster, session = bench_session(host, port, KEYSPACE)
    load_table(session, KEYSPACE, "t", "id int PRIMARY KEY, b bigint, d double, e bigint", rows)
    cluster.shutdown()


def main():
    drivers, count = drivers_of(sys.argv[1:], 20000)
    in_values = int(os.environ.get("ORVEL_BENCH_IN_VALUES", "10000"))
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    rows = make_rows(count)
    load(host, port, rows)
    register(drivers, host, port)
    database = sqlite3.connect(":memory:")
    database.execute("CREATE TABLE t (id INTEGER, b INTEGER, d REAL, e INTEGER)")
    database.executemany("INSERT INTO t VALUES (?, ?, ?, ?)", rows)
    print("%d rows, IN list of %d values; CPU s of the driver's process" % (count, in_values))
    mismatches = 0
    for label, mixed, same in queries(in_values):
        line = label
        for name, _ in drivers:
            seconds = []
            for text in (mixed, same):
                expected = digest(database.execute(text.format(ks="")).fetchall(), None)
                figures = in_child(odbc_query(name + "_dsn", text.format(ks=KEYSPACE + ".")), None)
                if figures is None:
                    seconds.append(None)
                    continue
                seconds.append(figures[0])
                if figures[4] != expected:
                    mismatches += 1
                    line += " ROWS DIFFER (%s)" % text[:60]
            if None in seconds:
                line += "\n  %-8s failed" % name
                continue
            line += "\n  %-8s BIGINT = DOUBLE %7.2f s  BIGINT = BIGINT %7.2f s  ratio %5.2f" % (
                name, seconds[0], seconds[1], seconds[0] / max(seconds[1], 1e-3))
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's" % mismatches)


if __name__ == "__main__":
    main()
