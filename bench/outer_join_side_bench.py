"""Outer joins whose other side is itself a join (an outer join, a derived
table over one) and reads no outer row, in SQL mode through unixODBC,
against SQLite on the same rows.

Loads outer_join_side_bench.qa, qb, qc and qd (40 to 60 rows each; id int
PRIMARY KEY, k int in 0-19, n int in 0-29) and .fa, fb and fc (FULL_ROWS
rows each, default 2,500; k in 0 to FULL_ROWS - 1, n in 0-99). Each query
runs through each driver library (QueryMode 0) in a process of its own with
MemoryManagerMemoryLimit as given, and through Python's sqlite3 on a file
copy of the rows. The figure is the statement's CPU time (user + system from
execute to the last row) and its ratio to SQLite's; every result is compared
with SQLite's (as a multiset), a difference fails the run. A query still
running after ORVEL_BENCH_TIMEOUT seconds (default 300) is stopped and shown
as such (the previous main computed the other side again for every outer
row: seconds for the four small tables, minutes for the chains).

Usage: /usr/bin/python3 bench/outer_join_side_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [FULL_ROWS]. The node is ORVEL_TEST_CASSANDRA_PLAIN
(host:port); ORVEL_BENCH_MEMORY_LIMIT_MB (default 3) is the driver's memory
limit; ORVEL_BENCH_QUERIES (labels, comma-separated) runs only those queries;
ORVEL_BENCH_ROUNDS (default 1) runs every contender that many times, in turn,
and gives the median. Not a test: it prints figures.
"""
import os
import random
import sys

from join_seek_bench import load_tables, run_queries
from sql_mode_sort_join_bench import drivers_of

KEYSPACE = "outer_join_side_bench"
COLUMNS = ("id int PRIMARY KEY, k int, n int", "id INTEGER, k INTEGER, n INTEGER")


def make_tables(full_rows):
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261216)
    small = lambda count: [(i, generator.randint(0, 19), generator.randint(0, 29)) for i in range(count)]
    large = lambda: [(i, generator.randint(0, full_rows - 1), generator.randint(0, 99)) for i in range(full_rows)]
    tables = {name: COLUMNS + (small(count),) for name, count in (("qa", 40), ("qb", 50), ("qc", 60), ("qd", 45))}
    tables.update({name: COLUMNS + (large(),) for name in ("fa", "fb", "fc")})
    return tables


QUERIES = [
    # As reported: a LEFT JOIN over a derived table of a FULL JOIN, under a RIGHT JOIN.
    ("four tables", "SELECT a.id, b.k, b.n, d.id FROM {ks}qa a LEFT JOIN (SELECT b.k AS k, c.n AS n FROM {ks}qb b"
                    " FULL OUTER JOIN {ks}qc c ON b.n > c.n) b ON (a.k = b.k OR a.n = b.n)"
                    " RIGHT JOIN {ks}qd d ON (b.k = d.k OR b.n = d.n)"),
    ("left over full", "SELECT a.id, b.id, c.id FROM {ks}qa a LEFT JOIN ({ks}qb b FULL JOIN {ks}qc c"
                       " ON b.n > c.n) ON (a.k = b.k OR a.n = c.n)"),
    # Three-table FULL chains of FULL_ROWS rows, counted.
    ("full chain", "SELECT COUNT(*), COUNT(a.id), COUNT(b.id), COUNT(c.id) FROM {ks}fa a FULL JOIN ({ks}fb b"
                   " FULL JOIN {ks}fc c ON b.k = c.k) ON (a.k = b.k OR a.n = c.n + 1000)"),
    ("full chain right", "SELECT COUNT(*), SUM(a.n), COUNT(c.id) FROM ({ks}fb b LEFT JOIN {ks}fc c ON b.k = c.k)"
                         " FULL JOIN {ks}fa a ON (a.k = b.k OR a.n = c.n + 1000)"),
]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    drivers, full_rows = drivers_of(sys.argv[1:], 2500)
    limit = os.environ.get("ORVEL_BENCH_MEMORY_LIMIT_MB", "3")
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    environment, database_file = load_tables(host, port, KEYSPACE, make_tables(full_rows), drivers)
    # The children's odbc_query sets the driver's memory limit from this.
    environment["ORVEL_BENCH_MEMORY_LIMIT_MB"] = limit
    print("%d rows in each chained table, memory limit %s MB; statement CPU s (rows); ratio to SQLite;"
          " driver/baseline" % (full_rows, limit))
    run_queries(QUERIES, KEYSPACE, drivers, environment, database_file, "300")


if __name__ == "__main__":
    main()
