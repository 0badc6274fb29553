"""Joins on a table's partition key whose other side is fixed by a key, in SQL
mode through unixODBC: the join form (the key fixed on one side only) against
the form with the key written out on both sides, and against SQLite on the
same rows, in the same run.

Loads key_join_bench.facts (id int PRIMARY KEY, r int, g int; ORVEL_BENCH_FACTS
rows, default 200,000) and .dims (k int PRIMARY KEY, label text; 10,000 rows).
Each query runs through each driver library (QueryMode 0) in a process of its
own, and through Python's sqlite3 on a file copy of the rows (the keys its
primary keys). The figures are
the statement's wall time and CPU time (execute to the last row; connecting
and loading the library left out); every result is compared with SQLite's (as
a multiset), a difference fails the run. The join form's ratios are given to
the written-out form's and to SQLite's.

Usage: /usr/bin/python3 bench/key_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] (a baseline, such as an earlier build, runs the same
queries in the same run). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port);
ORVEL_BENCH_ROUNDS (default 3) runs every contender that many times, in turn,
and gives the median; a query still running after ORVEL_BENCH_TIMEOUT seconds
(default 600) is stopped and shown as such. Not a test: it prints figures.
"""
import json
import os
import random
import resource
import sqlite3
import sys
import time

from join_seek_bench import load_tables, run_child
from sql_mode_sort_join_bench import digest, drivers_of

KEYSPACE = "key_join_bench"


def make_tables(facts):
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261216)
    return {
        "facts": ("id int PRIMARY KEY, r int, g int", "id INTEGER PRIMARY KEY, r INTEGER, g INTEGER",
                  [(i, generator.randint(0, 9999), generator.randint(0, 99)) for i in range(facts)]),
        "dims": ("k int PRIMARY KEY, label text", "k INTEGER PRIMARY KEY, label TEXT",
                 [(k, "label-%05d" % k) for k in range(10000)]),
    }


# (label, join form, written-out form): the written form adds the carried key;
# in "by outer row" the inner key comes from the outer row (facts' r of id
# 4242), which the written form spells out.
def make_pairs(tables):
    r = tables["facts"][2][4242][1]
    return PAIRS + [
        ("by outer row",
         "SELECT f.id, f.r, d.label FROM {ks}facts f JOIN {ks}dims d ON d.k = f.r WHERE f.id = 4242",
         "SELECT f.id, f.r, d.label FROM {ks}facts f JOIN {ks}dims d ON d.k = f.r WHERE f.id = 4242 AND d.k = %d"
         % r),
        ("left by row",
         "SELECT f.id, d.label FROM {ks}facts f LEFT JOIN {ks}dims d ON d.k = f.r + 5000 WHERE f.id = 4242",
         "SELECT f.id, d.label FROM {ks}facts f LEFT JOIN {ks}dims d ON d.k = f.r + 5000 AND d.k = %d "
         "WHERE f.id = 4242" % (r + 5000)),
    ]


PAIRS = [
    ("facts inner", "SELECT d.k, d.label, f.r FROM {ks}dims d JOIN {ks}facts f ON f.id = d.k WHERE d.k = 7",
     "SELECT d.k, d.label, f.r FROM {ks}dims d JOIN {ks}facts f ON f.id = d.k WHERE d.k = 7 AND f.id = 7"),
    ("dims inner", "SELECT f.id, f.r, d.label FROM {ks}facts f JOIN {ks}dims d ON d.k = f.id WHERE f.id = 4242",
     "SELECT f.id, f.r, d.label FROM {ks}facts f JOIN {ks}dims d ON d.k = f.id WHERE f.id = 4242 AND d.k = 4242"),
    ("left join", "SELECT d.k, d.label, f.r FROM {ks}dims d LEFT JOIN {ks}facts f ON f.id = d.k WHERE d.k = 7",
     "SELECT d.k, d.label, f.r FROM {ks}dims d LEFT JOIN {ks}facts f ON f.id = d.k AND f.id = 7 WHERE d.k = 7"),
]


def child(kind, target, text):
    """Runs one query in this process; prints its figures as JSON."""
    if "sqlite" == kind:
        connection = sqlite3.connect(target)
    else:
        import pyodbc
        connection = pyodbc.connect("DSN=%s" % target, autocommit=True)
    before = resource.getrusage(resource.RUSAGE_SELF)
    started = time.monotonic()
    rows = connection.execute(text).fetchall()
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_SELF)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    connection.close()
    print(json.dumps({"wall": wall, "cpu": cpu, "rows": len(rows), "digest": digest(rows, None)}))


def median(runs):
    """The run of median wall time (None when one failed or was stopped)."""
    if not runs or any(run is None or "timeout" in run for run in runs):
        return None
    return sorted(runs, key=lambda run: run["wall"])[len(runs) // 2]


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.stdin.read())
        return
    drivers, _ = drivers_of(sys.argv[1:], 0)
    facts = int(os.environ.get("ORVEL_BENCH_FACTS", "200000"))
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    timeout = float(os.environ.get("ORVEL_BENCH_TIMEOUT", "600"))
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    tables = make_tables(facts)
    environment, database_file = load_tables(host, port, KEYSPACE, tables, drivers)

    print("facts %d rows, dims 10000 rows; median of %d; wall ms (CPU ms)" % (facts, rounds))
    mismatches = 0
    for label, joined, written in make_pairs(tables):
        runs = {}
        for _ in range(rounds):
            runs.setdefault("sqlite", []).append(
                run_child("sqlite", database_file, joined.format(ks=""), environment, timeout, __file__))
            for name, _ in drivers:
                for form, text in (("join", joined), ("written", written)):
                    runs.setdefault((name, form), []).append(
                        run_child("odbc", name + "_dsn", text.format(ks=KEYSPACE + "."), environment, timeout,
                                  __file__))
        expected = median(runs["sqlite"])
        line = "%-12s sqlite %7.2f" % (label, expected["wall"] * 1000)
        for name, _ in drivers:
            figures = {form: median(runs[(name, form)]) for form in ("join", "written")}
            if None in figures.values():
                line += " | %s stopped or failed" % name
                mismatches += 1
                continue
            for form in ("join", "written"):
                if figures[form]["digest"] != expected["digest"]:
                    line += " ROWS DIFFER (%s %s)" % (name, form)
                    mismatches += 1
            join, write = figures["join"], figures["written"]
            line += (" | %s join %8.2f (%7.2f) written %7.2f (%7.2f) join/written %6.2fx join/sqlite %7.1fx"
                     % (name, join["wall"] * 1000, join["cpu"] * 1000, write["wall"] * 1000, write["cpu"] * 1000,
                        join["wall"] / max(write["wall"], 1e-6), join["wall"] / max(expected["wall"], 1e-6)))
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's or did not finish" % mismatches)


if __name__ == "__main__":
    main()
