"""A WHERE condition on the outer table of a key join that may raise (a sum,
difference, product, negation, ABS, a floating sum or a division of the key)
against the plain comparison that keeps the same rows, in SQL mode through
unixODBC, in the same run: the condition stays above the join that guards it,
and its copy, which keeps the rows it raises on, filters the outer table before
the join, so that only the rows that match are looked up.

Loads guard_join_bench.facts (id int PRIMARY KEY, r int; ORVEL_BENCH_FACTS
rows, default 1,000,000) and .dims (k int PRIMARY KEY, label text; 10,000
rows). Each query runs through each driver library (QueryMode 0) in a process
of its own, and through Python's sqlite3 on a file copy of the rows; every
result is compared with SQLite's (as a multiset), a difference fails the run.
The figures are the statement's wall and CPU time (execute to the last row),
and each form's ratio to the plain comparison's of the same driver.

Usage: /usr/bin/python3 bench/guard_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] (a baseline, such as an earlier build, runs the same
queries in the same run). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port);
ORVEL_BENCH_ROUNDS (default 3) runs every contender that many times, in turn,
and gives the median; a query still running after ORVEL_BENCH_TIMEOUT seconds
(default 600) is stopped and shown as such. Not a test: it prints figures.
"""
import os
import random
import sys

from join_seek_bench import load_tables, run_child
from key_join_bench import child, median
from sql_mode_sort_join_bench import drivers_of

KEYSPACE = "guard_join_bench"
QUERY = "SELECT d.k, d.label, f.r FROM {ks}dims d JOIN {ks}facts f ON f.id = d.k WHERE %s"
PLAIN = "d.k > 9995"
# Each keeps the rows of the plain comparison: keys 9996 to 9999.
GUARDED = ["d.k + 1 > 9996", "d.k - 1 > 9994", "d.k * 2 > 19990", "-d.k < -9995", "ABS(d.k) > 9995",
           "CAST(d.k AS DOUBLE) + 1 > 9996", "d.k / 1 > 9995"]


def make_tables(facts):
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261217)
    return {
        "facts": ("id int PRIMARY KEY, r int", "id INTEGER PRIMARY KEY, r INTEGER",
                  [(i, generator.randint(0, 9999)) for i in range(facts)]),
        "dims": ("k int PRIMARY KEY, label text", "k INTEGER PRIMARY KEY, label TEXT",
                 [(k, "label-%05d" % k) for k in range(10000)]),
    }


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.stdin.read())
        return
    drivers, _ = drivers_of(sys.argv[1:], 0)
    facts = int(os.environ.get("ORVEL_BENCH_FACTS", "1000000"))
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    timeout = float(os.environ.get("ORVEL_BENCH_TIMEOUT", "600"))
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    environment, database_file = load_tables(host, port, KEYSPACE, make_tables(facts), drivers)

    print("facts %d rows, dims 10000 rows; median of %d; wall ms (CPU ms), ratio to %s" % (facts, rounds, PLAIN))
    failures = 0
    plain = {}
    for condition in [PLAIN] + GUARDED:
        text = QUERY % condition
        runs = {}
        for _ in range(rounds):
            runs.setdefault("sqlite", []).append(
                run_child("sqlite", database_file, text.format(ks=""), environment, timeout, __file__))
            for name, _ in drivers:
                runs.setdefault(name, []).append(
                    run_child("odbc", name + "_dsn", text.format(ks=KEYSPACE + "."), environment, timeout,
                              __file__))
        expected = median(runs["sqlite"])
        line = "%-32s" % condition
        for name, _ in drivers:
            figures = median(runs[name])
            if figures is None:
                line += " | %s stopped or failed" % name
                failures += 1
                continue
            if figures["digest"] != expected["digest"]:
                line += " ROWS DIFFER"
                failures += 1
            if PLAIN == condition:
                plain[name] = figures
            base = plain.get(name)
            line += " | %s %8.2f (%8.2f)" % (name, figures["wall"] * 1000, figures["cpu"] * 1000)
            if base is not None:
                line += " %6.2fx (%6.2fx)" % (figures["wall"] / max(base["wall"], 1e-6),
                                              figures["cpu"] / max(base["cpu"], 1e-6))
        print(line, flush=True)
    if failures:
        sys.exit("%d results differ from SQLite's or did not finish" % failures)


if __name__ == "__main__":
    main()
