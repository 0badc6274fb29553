"""Equality joins with other conditions across the tables beside the
equality (not-equal, arithmetic, OR, NOT, the condition in WHERE, a range in
a LEFT OUTER JOIN's ON), in SQL mode through unixODBC, against SQLite on the
same rows.

Loads join_seek_bench.ja (4,000 rows) and jb (3,000 rows), both (id int
PRIMARY KEY, k1 int, v int, w int), k1 in 0-60, v and w in 0-9; .xa and
.xb (20,000 rows each; id, kb int in 0-999, v int in 0-9, t text of 12
characters from 10 values); and .orders (20,000 rows; id, cust int, region
text) with .customers (2,000 rows; id, region text), regions one of 8. Each
query runs through each driver library (QueryMode 0) in a process of its
own, and through Python's sqlite3 on a file copy of the rows. The figure is
the statement's CPU time (user + system from execute to the last row;
connecting and loading the library left out) and SQLite's for the whole
query; every result is compared with SQLite's (as a multiset), a difference
fails the run. A query still running after ORVEL_BENCH_TIMEOUT seconds
(default 600) is stopped and shown as such.

Usage: /usr/bin/python3 bench/join_seek_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] (a baseline, such as an earlier build, runs the
same queries in the same run). The node is ORVEL_TEST_CASSANDRA_PLAIN
(host:port); ORVEL_BENCH_QUERIES (labels, comma-separated) runs only those
queries; ORVEL_BENCH_ROUNDS (default 1) runs every contender that many times,
in turn, and gives the median. Not a test: it prints figures.
"""
import atexit
import json
import os
import random
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from large_join_bench import median_figures
from sql_mode_sort_join_bench import bench_session, digest, drivers_of, load_table, odbc_query, register, write_sqlite

KEYSPACE = "join_seek_bench"
REGIONS = ["north", "south", "east", "west", "centre", "coast", "hills", "plain"]
TEXTS = ["text-%07d" % (i * 7919) for i in range(10)]

def make_tables():
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261216)
    small = lambda count: [(i, generator.randint(0, 60), generator.randint(0, 9), generator.randint(0, 9))
                           for i in range(count)]
    large = lambda count: [(i, generator.randint(0, 999), generator.randint(0, 9), generator.choice(TEXTS))
                           for i in range(count)]
    small_columns = ("id int PRIMARY KEY, k1 int, v int, w int", "id INTEGER, k1 INTEGER, v INTEGER, w INTEGER")
    large_columns = ("id int PRIMARY KEY, kb int, v int, t text", "id INTEGER, kb INTEGER, v INTEGER, t TEXT")
    return {
        "ja": small_columns + (small(4000),),
        "jb": small_columns + (small(3000),),
        "xa": large_columns + (large(20000),),
        "xb": large_columns + (large(20000),),
        "orders": ("id int PRIMARY KEY, cust int, region text", "id INTEGER, cust INTEGER, region TEXT",
                   [(i, generator.randint(0, 1999), generator.choice(REGIONS)) for i in range(20000)]),
        "customers": ("id int PRIMARY KEY, region text", "id INTEGER, region TEXT",
                      [(i, generator.choice(REGIONS)) for i in range(2000)]),
    }


COUNT = "SELECT COUNT(*) FROM {ks}ja a "
QUERIES = [
    ("eq", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1"),
    ("ne", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1 AND a.v <> b.v"),
    ("sum", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1 AND a.v + b.v > 0"),
    ("or", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1 AND (a.v = 1 OR b.v = 2)"),
    ("not", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1 AND NOT (a.v = b.v)"),
    ("ne where", COUNT + "INNER JOIN {ks}jb b ON a.k1 = b.k1 WHERE a.v <> b.v"),
    ("large eq", "SELECT COUNT(*) FROM {ks}xa a JOIN {ks}xb b ON a.kb = b.kb"),
    ("large ne", "SELECT COUNT(*) FROM {ks}xa a JOIN {ks}xb b ON a.kb = b.kb AND a.v <> b.v"),
    ("large text ne", "SELECT COUNT(*) FROM {ks}xa a JOIN {ks}xb b ON a.kb = b.kb AND a.t <> b.t"),
    ("orders", "SELECT o.id, c.id FROM {ks}orders o JOIN {ks}customers c ON o.cust = c.id AND o.region <> c.region"),
    ("left eq", "SELECT COUNT(*), COUNT(b.id) FROM {ks}ja a LEFT OUTER JOIN {ks}jb b ON a.k1 = b.k1"),
] + [("left range %d" % outer,
      "SELECT COUNT(*), COUNT(b.id) FROM {ks}ja a LEFT OUTER JOIN {ks}jb b ON a.k1 = b.k1 AND b.v < a.w"
      " WHERE a.id < %d" % outer) for outer in (1000, 2000, 4000)]


def load_tables(host, port, keyspace, tables, drivers):
    """Loads tables (name: (CQL columns, SQLite columns, rows)) into the keyspace and into a SQLite file of a
    folder removed at exit, and registers the drivers' data sources; returns the children's environment (the
    folder as their home: the driver's default settings) and the SQLite file."""
    cluster, session = bench_session(host, port, keyspace)
    for name, (columns, _, rows) in tables.items():
        load_table(session, keyspace, name, columns, rows)
    cluster.shutdown()
    register(drivers, host, port)
    directory = tempfile.mkdtemp(prefix="orvel-%s-" % keyspace)
    atexit.register(shutil.rmtree, directory, True)
    database_file = os.path.join(directory, "rows.sqlite")
    write_sqlite(database_file, tables)
    return dict(os.environ, HOME=directory), database_file


def compared_figures(expected, runs, drivers, form, scale):
    """Each driver's median CPU (times scale, in form) and its ratio to SQLite's (expected), and the driver's
    ratio to the baseline's; with the count of results that differ from SQLite's."""
    line = ""
    differences = 0
    measured = {}
    for name, _ in drivers:
        stopped = [run for run in runs[name] if run is not None and "timeout" in run]
        if stopped:
            line += " | %s > %.0f s (stopped)" % (name, stopped[0]["timeout"])
            continue
        figures = median_figures(runs[name])
        if figures is None:
            line += " | %s failed" % name
            continue
        measured[name] = figures
        line += (" | %s " + form + " %6.1fx") % (name, figures["cpu"] * scale,
                                                 figures["cpu"] / max(expected["cpu"], 1e-6))
        if figures["digest"] != expected["digest"]:
            line += " ROWS DIFFER"
            differences += 1
    if "driver" in measured and "baseline" in measured:
        line += " | %.3fx" % (measured["driver"]["cpu"] / max(measured["baseline"]["cpu"], 1e-6))
    return line, differences


def child(kind, target, text):
    """Runs one query in this process; prints its figures as JSON."""
    if "sqlite" == kind:
        before = resource.getrusage(resource.RUSAGE_SELF)
        rows = sqlite3.connect(target).execute(text).fetchall()
        after = resource.getrusage(resource.RUSAGE_SELF)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    else:
        rows, cpu = odbc_query(target, text)()
    print(json.dumps({"cpu": cpu, "rows": len(rows), "digest": digest(rows, None)}))


def run_child(kind, target, text, environment, timeout, script=__file__):
    """Runs the query in a child process of the script (by default this one); its figures, or None."""
    try:
        done = subprocess.run([sys.executable, os.path.abspath(script), "--child", kind, target],
                              input=text.encode(), stdout=subprocess.PIPE, env=environment, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"timeout": timeout}
    if 0 != done.returncode or not done.stdout:
        return None
    return json.loads(done.stdout.decode().strip().splitlines()[-1])


def run_queries(queries, keyspace, drivers, environment, database_file, default_timeout):
    """Runs each (label, query) of ORVEL_BENCH_QUERIES (all by default) through SQLite and each driver,
    ORVEL_BENCH_ROUNDS times in turn, printing a line of figures per query; fails the run when results
    differ from SQLite's."""
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "1")), 1)
    timeout = float(os.environ.get("ORVEL_BENCH_TIMEOUT", default_timeout))
    width = max(len(label) for label, _ in queries)
    mismatches = 0
    chosen = os.environ.get("ORVEL_BENCH_QUERIES")
    for label, query in queries:
        if chosen and label not in chosen.split(","):
            continue
        runs = {}
        for _ in range(rounds):
            runs.setdefault("sqlite", []).append(
                run_child("sqlite", database_file, query.format(ks=""), environment, timeout))
            for name, _ in drivers:
                runs.setdefault(name, []).append(
                    run_child("odbc", name + "_dsn", query.format(ks=keyspace + "."), environment, timeout))
        expected = median_figures(runs["sqlite"])
        line = "%-*s sqlite %7.3f s (%d)" % (width, label, expected["cpu"], expected["rows"])
        compared, differences = compared_figures(expected, runs, drivers, "%8.3f s", 1.0)
        mismatches += differences
        print(line + compared, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's" % mismatches)


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.stdin.read())
        return
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    drivers, _ = drivers_of(sys.argv[1:], 0)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    environment, database_file = load_tables(host, port, KEYSPACE, make_tables(), drivers)
    print("statement CPU s (rows); ratio to SQLite; driver/baseline")
    run_queries(QUERIES, KEYSPACE, drivers, environment, database_file, "600")


if __name__ == "__main__":
    main()
