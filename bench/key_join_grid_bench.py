"""Joins on a table's partition key over a grid of outer and inner sizes, in
SQL mode through unixODBC: for each inner table (ORVEL_BENCH_INNER rows,
default 1,000, 30,000 and 1,000,000) and each outer side (ORVEL_BENCH_OUTER
rows, default 1, 30, 300, 3,000, 20,000 and 100,000, one partition of a
table each), the join form (the driver decides between lookups and one read)
against the form that keeps the key out of reach (g.id + 0, one read of the
inner table) and, given a baseline library (the previous build), the
baseline's join form, all in the same run. Each cell gives the join form's
wall time over the fastest of the others (the bound is 1.2).

Tables (keyspace key_join_grid_bench): inner_N (id int PRIMARY KEY, g int) of
N rows and orows (p int, c int, r int, PRIMARY KEY (p, c)), partition p = n
holding n rows whose r names ids of every inner table (r below 1,000). Loaded through the first driver (CQL batches) unless they hold
their rows already, and into SQLite; every result is compared with SQLite's.
The figures are the statement's wall time (execute to the last row), median of
ORVEL_BENCH_ROUNDS (default 3), each run a process of its own; each round
starts with another form, so that none always follows the read of a whole
table (whose node caches it would find warm).

Usage: /usr/bin/python3 bench/key_join_grid_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY]. The node is ORVEL_TEST_CASSANDRA_PLAIN; a query
running past ORVEL_BENCH_TIMEOUT seconds (default 300) is stopped. Not a
test: it prints figures.
"""
import atexit
import os
import random
import shutil
import sys
import tempfile

from adaptive_key_join_bench import drivers_and_sources, load, run_child
from key_join_bench import median

KEYSPACE = "key_join_grid_bench"


def sizes(name, default):
    return [int(size) for size in os.environ.get(name, default).split(",") if size]


# Every outer side the table holds, whichever are run: the rows stay loaded.
OUTER_SIZES = [1, 30, 300, 3000, 20000, 100000]
# The outer rows name ids below the smallest inner table's size.
SMALLEST_INNER = 1000


INNER_SIZES = [1000, 30000, 1000000]


def make_tables(inner_sizes):
    """The run's inner tables and the outer one, their rows the same whichever tables are run."""
    generator = random.Random(20261217)
    tables = {}
    for size in INNER_SIZES:
        rows = [(i, generator.randint(0, 99)) for i in range(size)]
        if size in inner_sizes:
            tables["inner_%d" % size] = ("id int PRIMARY KEY, g int", "id INTEGER PRIMARY KEY, g INTEGER", rows)
    generator = random.Random(20261218)
    tables["orows"] = ("p int, c int, r int, PRIMARY KEY (p, c)", "p INTEGER, c INTEGER, r INTEGER",
                       [(n, c, generator.randrange(SMALLEST_INNER)) for n in OUTER_SIZES for c in range(n)])
    return tables


def main():
    folder = tempfile.mkdtemp(prefix="orvel-key-grid-")
    atexit.register(shutil.rmtree, folder, True)
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    timeout = float(os.environ.get("ORVEL_BENCH_TIMEOUT", "300"))
    inner_sizes = sizes("ORVEL_BENCH_INNER", ",".join(map(str, INNER_SIZES)))
    outer_sizes = sizes("ORVEL_BENCH_OUTER", "1,30,300,3000,20000,100000")
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    drivers = drivers_and_sources(sys.argv[1:], host, port, folder)
    database_file = load(make_tables(inner_sizes), drivers, folder, KEYSPACE)
    print("median of %d; wall ms; join/best: the join form over the fastest of the scan form and the baseline's "
          "join" % rounds)
    failures = 0
    for inner in inner_sizes:
        for outer in outer_sizes:
            joined = ("SELECT COUNT(*), SUM(g.g) FROM {ks}orows o JOIN {ks}inner_%d g ON g.id = o.r WHERE o.p = %d"
                      % (inner, outer))
            scanned = joined.replace("g.id = o.r", "g.id + 0 = o.r")
            runs = {}
            forms = [(name, form, text) for name, _ in drivers for form, text in (("join", joined), ("scan", scanned))
                     if ("baseline" != name) or ("scan" != form)]
            for round_ in range(rounds):
                runs.setdefault("sqlite", []).append(
                    run_child("sqlite", database_file, joined.format(ks=""), timeout))
                # Each round starts with another form: the one after a read of the whole table finds the
                # node's caches warm.
                shift = round_ % len(forms)
                for name, form, text in forms[shift:] + forms[:shift]:
                    runs.setdefault((name, form), []).append(
                        run_child("odbc", name + "_dsn", text.format(ks=KEYSPACE + "."), timeout))
            expected = median(runs["sqlite"])
            figures = {key: median(value) for key, value in runs.items() if "sqlite" != key}
            line = "inner %8d outer %7d" % (inner, outer)
            for key, figure in sorted(figures.items()):
                if figure is None:
                    line += " | %s %s stopped or failed" % key
                    failures += 1
                    continue
                if figure["digest"] != expected["digest"]:
                    line += " ROWS DIFFER (%s %s)" % key
                    failures += 1
                line += " | %s %s %9.2f" % (key[0], key[1], figure["wall"] * 1000)
            others = [figure["wall"] for key, figure in figures.items()
                      if (figure is not None) and (key != ("driver", "join"))]
            if figures.get(("driver", "join")) is not None and others:
                line += " | join/best %5.2fx" % (figures[("driver", "join")]["wall"] / max(min(others), 1e-6))
            print(line, flush=True)
    if failures:
        sys.exit("%d results differ from SQLite's or did not finish" % failures)


if __name__ == "__main__":
    main()
