"""A text column compared with a literal of 10 characters, 1 MB, 2 MB and
50 MB in SQL mode, and the same literal as a key Cassandra is asked for,
through unixODBC and one or two driver libraries.

Loads engine_bench.literal_rows (id int PRIMARY KEY, v text; ROWS rows of
10-character text) and engine_bench.literal_keys (k text PRIMARY KEY, v
int; 1,000 rows) on the plain test node once per row count, then runs
SELECT COUNT(*) ... WHERE v = '<literal>' (and <>) and SELECT v FROM
literal_keys WHERE k = '<literal>' through each driver library (QueryMode 0)
in a child process of its own, as sql_mode_sort_join_bench.py does. The
figures are the wall and CPU seconds of each query, the most memory the
child held above what it held before the query (pyodbc's UTF-16 copy of the
text, twice the literal, included), and the answer, which must equal the one
the rows give: the count, the key's row, or Cassandra's refusal of a key
longer than it accepts.

Then the 1 MB literal behind a CAST (v = CAST('<literal>' AS
VARCHAR(2000000))), in a short IN list with a value that reads the row (v
IN ('<literal>', {fn CONCAT(v, 'x')})) and on the left of a quantified
comparison ('<literal>' > ALL (SELECT k FROM literal_keys WHERE k = ...)),
each computed once per execution, with the ratios of CPU and peak memory to
the baseline's.

Then SELECT COUNT(*) ... WHERE id IN (0, 1, ..., N - 1), a list of N
integer literals (ORVEL_BENCH_IN_VALUES, default 1,000,000: 6.9 MB of
text), and the same list negated (0, -1, ..., 1 - N), with the peak memory the query added to the process and, with a
baseline library, the ratios of CPU and peak memory to the baseline's.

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

import pyodbc
from cassandra.concurrent import execute_concurrent_with_args

from sql_mode_sort_join_bench import bench_session, digest, drivers_of, in_child, odbc_query, register

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "engine_bench")
LENGTHS = [("10 chars", 10), ("1 MB", 1 << 20), ("2 MB", 2 << 20), ("50 MB", 50 << 20)]
KEYS = 1000
# Cassandra's longest key, in bytes.
LONGEST_KEY = 65535
REFUSED = [("refused",)]


def value_of(i):
    return "v%09d" % (i % 1000)


def load(host, port, count):
    cluster, session = bench_session(host, port, KEYSPACE)
    tables = [("literal_rows", "id int PRIMARY KEY, v text", "id, v", [(i, value_of(i)) for i in range(count)]),
              ("literal_keys", "k text PRIMARY KEY, v int", "k, v", [(value_of(i), i) for i in range(KEYS)])]
    for name, columns, names, rows in tables:
        loaded = session.execute("SELECT rows FROM %s.loaded WHERE name = '%s'" % (KEYSPACE, name)).one()
        if loaded is not None and loaded[0] == len(rows):
            continue
        session.execute("DROP TABLE IF EXISTS %s.%s" % (KEYSPACE, name))
        session.execute("CREATE TABLE %s.%s (%s)" % (KEYSPACE, name, columns))
        insert = session.prepare("INSERT INTO %s.%s (%s) VALUES (?, ?)" % (KEYSPACE, name, names))
        execute_concurrent_with_args(session, insert, rows, concurrency=200)
        session.execute("INSERT INTO %s.loaded (name, rows) VALUES ('%s', %d)" % (KEYSPACE, name, len(rows)))
    cluster.shutdown()


def refusable_query(dsn, text):
    """The rows of the query, or REFUSED when Cassandra refuses it."""
    query = odbc_query(dsn, text)

    def body():
        try:
            return query()
        except pyodbc.Error as error:
            if "refused" not in str(error):
                raise
            return REFUSED
    return body


def through_drivers(drivers, query, expected):
    """Runs the query through each driver; returns its part of the line, the
    number of failed or wrong queries, and each driver's figures."""
    text = ""
    mismatches = 0
    measured = {}
    for name, _ in drivers:
        start = time.monotonic()
        figures = in_child(refusable_query(name + "_dsn", query), None)
        wall = time.monotonic() - start
        if not figures:
            text += "  %s failed" % name
            mismatches += 1
            continue
        measured[name] = figures
        text += "  %s %7.2f s wall %7.2f s CPU %7.1f MiB" % (name, wall, figures[0], figures[3])
        if figures[4] != digest(expected, None):
            text += " ANSWER DIFFERS"
            mismatches += 1
    return text, mismatches, measured


def print_with_ratio(label, text, measured):
    """The line, with the ratios of CPU and peak memory to the baseline's
    when both drivers ran."""
    if ("driver" in measured) and ("baseline" in measured):
        driver, baseline = measured["driver"], measured["baseline"]
        text += "  ratio to baseline: CPU %.2f, peak %.2f" % (
            driver[0] / max(baseline[0], 1e-9), driver[3] / max(baseline[3], 1e-9))
    print(label + text, flush=True)


def constant_cases(drivers, count):
    """The 1 MB literal behind a CAST, in a short IN list that reads the row
    and left of a quantified comparison; returns the number of failed or
    wrong queries."""
    literal = (value_of(7) * ((1 << 20) // 10 + 1))[:1 << 20]
    rows = "SELECT COUNT(*) FROM %s.literal_rows WHERE " % KEYSPACE
    cases = [("CAST", rows + "v = CAST('%s' AS VARCHAR(2000000))" % literal, [(0,)]),
             ("IN+col", rows + "v IN ('%s', {fn CONCAT(v, 'x')})" % literal, [(0,)]),
             ("> ALL", rows + "'%s' > ALL (SELECT k FROM %s.literal_keys WHERE k = '%s')" % (
                 literal, KEYSPACE, value_of(7)), [(count,)])]
    print("1 MB literal computed once per execution: wall and CPU seconds, peak MiB")
    mismatches = 0
    for label, query, expected in cases:
        text, failed, measured = through_drivers(drivers, query, expected)
        mismatches += failed
        print_with_ratio("%-13s" % label, text, measured)
    return mismatches


def in_list_case(drivers, count, negative):
    """The long IN list of literals, 0, 1, ... or 0, -1, ...; returns the
    number of failed or wrong queries."""
    values = int(os.environ.get("ORVEL_BENCH_IN_VALUES", "1000000"))
    sign = "-" if negative else ""
    query = "SELECT COUNT(*) FROM %s.literal_rows WHERE id IN (%s)" % (
        KEYSPACE, ", ".join(sign + str(i) for i in range(values)))
    print("id IN (%d %sinteger literals, %.1f MB of text): wall and CPU seconds, peak MiB" % (
        values, "negative " if negative else "", len(query) / 1e6))
    text, mismatches, measured = through_drivers(drivers, query, [(1 if negative else min(values, count),)])
    print_with_ratio("IN -list " if negative else "IN list  ", text, measured)
    return mismatches


def main():
    drivers, count = drivers_of(sys.argv[1:], 200000)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    load(host, port, count)
    register(drivers, host, port)

    print("%d rows of 10 characters, %d keys; wall and CPU seconds and peak MiB of each query" % (count, KEYS))
    mismatches = 0
    for label, length in LENGTHS:
        # The short literal matches a thousandth of the rows and one key; the
        # long ones nothing, and as keys Cassandra refuses them.
        literal = value_of(7) if length <= 10 else (value_of(7) * (length // 10 + 1))[:length]
        queries = [("=", "SELECT COUNT(*) FROM %s.literal_rows WHERE v = '%s'" % (KEYSPACE, literal),
                    [(count // 1000 if length <= 10 else 0,)]),
                   ("<>", "SELECT COUNT(*) FROM %s.literal_rows WHERE v <> '%s'" % (KEYSPACE, literal),
                    [(count - count // 1000 if length <= 10 else count,)]),
                   ("key", "SELECT v FROM %s.literal_keys WHERE k = '%s'" % (KEYSPACE, literal),
                    [(7,)] if length <= 10 else REFUSED if length > LONGEST_KEY else [])]
        for operator, query, expected in queries:
            text, failed, _ = through_drivers(drivers, query, expected)
            mismatches += failed
            print("%-9s %-3s" % (label, operator) + text, flush=True)
    mismatches += constant_cases(drivers, count)
    for negative in (False, True):
        mismatches += in_list_case(drivers, count, negative)
    if mismatches:
        sys.exit("%d queries failed or counted wrong" % mismatches)


if __name__ == "__main__":
    main()
