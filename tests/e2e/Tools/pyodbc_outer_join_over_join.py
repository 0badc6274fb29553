"""Outer joins whose NULL-supplying side is itself a join, at 20,000 rows,
in SQL mode (QueryMode 0) against SQLite on the same rows.

oa and ob (id int PRIMARY KEY, n int) hold 20,000 rows each (ob's n = id,
every 7th NULL; oa's n = id); oc holds 500 rows whose n are spread over and
past that range. Each query (the inner join of oa and ob, FULL or RIGHT
outer joined with oc, or oc LEFT joined with it; equalities, ranges and OR
in ON; conditions, expressions and aggregates over the joined side) runs in
a child process with the driver's default memory limit and in one with a
limit of 1 MB, where the joins' indexes swap. Prints "name [mode]: " with the
row count and whether the rows equal SQLite's per query and mode, then per
mode the queries whose runs wrote swap files, then "done".

Usage: pyodbc_outer_join_over_join.py DSN KEYSPACE (the keyspace is made and
loaded through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import sqlite3
import sys

from tools_support import load_table, results_per_mode

dsn, keyspace = sys.argv[1], sys.argv[2]
ROWS, PRESERVED = 20000, 500
tables = {
    "oa": [(i, i) for i in range(ROWS)],
    "ob": [(i, None if 0 == i % 7 else i) for i in range(ROWS)],
    "oc": [(i, i * 47 + i % 5) for i in range(PRESERVED)],
}
database = sqlite3.connect(":memory:")
for name, rows in tables.items():
    load_table(keyspace, name, "id int PRIMARY KEY, n int", rows)
    database.execute("CREATE TABLE %s (id INTEGER, n INTEGER)" % name)
    database.executemany("INSERT INTO %s VALUES (?, ?)" % name, rows)

AB = "{ks}oa a INNER JOIN {ks}ob b ON a.id = b.id"
QUERIES = [
    ("full where", "SELECT a.id, b.id, c.id FROM %s FULL OUTER JOIN {ks}oc c ON b.n = c.n WHERE c.id > 0" % AB),
    ("full null", "SELECT a.id, c.id FROM %s FULL OUTER JOIN {ks}oc c ON b.n = c.n WHERE b.id IS NULL" % AB),
    ("full aggregates", "SELECT COUNT(b.id), SUM(b.n), COUNT(a.id), COUNT(*) FROM %s "
                        "FULL OUTER JOIN {ks}oc c ON b.n = c.n" % AB),
    ("full expressions", "SELECT a.id, b.n + 0, COALESCE(a.n, -1), c.id FROM %s "
                         "FULL OUTER JOIN {ks}oc c ON b.n = c.n AND a.n < c.n + 3" % AB),
    # No index serves OR: the joined side runs again for each row of oc, so few are read.
    ("right or", "SELECT a.id, b.n + 0, c.id FROM %s RIGHT OUTER JOIN {ks}oc c "
                 "ON (b.n = c.n OR b.id = c.id + 19990) WHERE c.id < 40" % AB),
    ("right null", "SELECT c.id, a.n FROM %s RIGHT OUTER JOIN {ks}oc c ON b.n = c.n WHERE b.id IS NULL" % AB),
    ("right range", "SELECT c.id, COUNT(b.id), SUM(b.n + 0) FROM %s RIGHT OUTER JOIN {ks}oc c "
                    "ON b.n > c.n + 19900 GROUP BY c.id" % AB),
    ("left over join", "SELECT c.id, a.id, b.n + 0 FROM {ks}oc c LEFT OUTER JOIN (%s) ON b.n = c.n - 1 "
                       "WHERE a.n IS NULL OR a.n > 100" % AB),
]
modes = [("default", None), ("1 MB", 1)]
results = results_per_mode(dsn, modes, [query.format(ks=keyspace + ".") for _, query in QUERIES])
expected = [sorted(database.execute(query.format(ks="")).fetchall(), key=repr) for _, query in QUERIES]


def normal(value):
    """SUM may come back as DECIMAL."""
    return int(value) if hasattr(value, "as_tuple") else value


for mode, _ in modes:
    answers = results[mode]
    if answers is None:
        print("%s: no results" % mode)
        continue
    swapped = []
    for (name, _), want, (rows, wrote) in zip(QUERIES, expected, answers):
        if wrote:
            swapped.append(name)
        if isinstance(rows, str):
            print("%s [%s]: %s" % (name, mode, rows))
            continue
        rows = sorted((tuple(normal(value) for value in row) for row in rows), key=repr)
        print("%s [%s]: %d rows, %s" % (name, mode, len(rows),
                                        "same as sqlite" if rows == want else "differs from sqlite"))
    print("%s: swap files written by %s" % (mode, ", ".join(swapped) if swapped else "none"))
print("done")
