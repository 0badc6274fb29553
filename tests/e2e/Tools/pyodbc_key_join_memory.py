"""A join on the inner table's partition key keeps the rows it reads of that
table within the driver's memory limit, and answers as SQLite does.

The inner table (id int PRIMARY KEY, s text) holds 60,000 rows of 400
character texts (about 24 MB); the outer one 3,000 rows of one partition, each
naming an id (every 11th one missing). The join runs in SQL mode (QueryMode 0)
in a process whose driver reads a memory limit of 1 MB, and in one with the
default limit; for each it prints "1 MB: " or "default: ", whether the rows
equal SQLite's and, under 1 MB, whether the process grew by no more than
GROWTH_ALLOWED while it ran (the rows the join read of the inner table held
past the limit would take about the whole table). Then "done".

Usage: pyodbc_key_join_memory.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import sqlite3
import sys

from cassandra.concurrent import execute_concurrent_with_args
from tools_support import keyspace_session, load_table, results_per_mode

dsn, keyspace = sys.argv[1], sys.argv[2]
INNER_ROWS = 60000
OUTER_ROWS = 3000
# The limit, the pages in flight, the rows fetched and the heap's slack.
GROWTH_ALLOWED = 10 << 20

inner = [(i, ("%06d-" % i) * 57 + "z") for i in range(INNER_ROWS)]
outer = [(1, c, (c * 19) % INNER_ROWS if 0 != c % 11 else INNER_ROWS + c) for c in range(OUTER_ROWS)]
load_table(keyspace, "kmi", "id int PRIMARY KEY, s text", inner)
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s.kmo" % keyspace)
session.execute("CREATE TABLE %s.kmo (p int, c int, d int, PRIMARY KEY (p, c))" % keyspace)
execute_concurrent_with_args(session, session.prepare("INSERT INTO %s.kmo (p, c, d) VALUES (?, ?, ?)" % keyspace),
                             outer, concurrency=100, raise_on_first_error=True)
cluster.shutdown()
database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE kmi (id INTEGER, s TEXT)")
database.execute("CREATE TABLE kmo (p INTEGER, c INTEGER, d INTEGER)")
database.executemany("INSERT INTO kmi VALUES (?, ?)", inner)
database.executemany("INSERT INTO kmo VALUES (?, ?, ?)", outer)
QUERY = ("SELECT e.c, d.id, SUBSTRING(d.s, 395, 6) FROM {ks}kmo e JOIN {ks}kmi d ON d.id = e.d"
         " WHERE e.p = 1")
expected = sorted(database.execute(QUERY.format(ks="").replace("SUBSTRING", "SUBSTR")).fetchall())

results = results_per_mode(dsn, [("1 MB", 1), ("default", None)], [QUERY.format(ks=keyspace + ".")], peak=True)
for name in ("1 MB", "default"):
    if results[name] is None:
        print("%s: no result" % name)
        continue
    answer, _, growth = results[name][0]
    outcome = "as sqlite" if sorted(answer) == expected else (
        "differs: %s" % answer if isinstance(answer, str) else "differs: %d rows for %d" % (len(answer), len(expected)))
    if "1 MB" == name:
        outcome += ", held within the limit" if growth <= GROWTH_ALLOWED else ", grew by %d bytes" % growth
    print("%s: %s" % (name, outcome))
print("done")
