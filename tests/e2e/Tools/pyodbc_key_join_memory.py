"""Joins on the inner tables' partition keys keep the rows they read of those
tables within the driver's memory limit, read each inner table whole rather
than look it up once per outer row, and answer as SQLite does.

The inner tables hold 400 character texts: kmi (id int PRIMARY KEY, s text,
r text) 60,000 rows (about 24 MB), kmt (id text PRIMARY KEY, u uuid, s text)
8,000 rows and kmu (id uuid PRIMARY KEY, n int, s text) 6,000 rows. The outer
one, kmo, holds 12,000 rows of one partition naming an id of each (some
missing, some NULL). The queries (inner, LEFT and RIGHT joins on kmi, a chain
on a text key then a uuid key, the first again) run in SQL mode (QueryMode 0)
in a process whose driver reads a memory limit of 1 MB, connected with
StringColumnLength=200 (texts longer than described go into the spilled rows
whole), then in one with the default limit. For each it prints "1 MB: " or "default: ", whether every
query's rows equal SQLite's, and under 1 MB whether the process grew by no
more than GROWTH_ALLOWED while it ran (the rows read of kmi held past the
limit would take about the whole table), and whether kmi was read whole
rather than looked up once per outer row (the node's own counts of
single-partition reads and of range reads of the table): the driver weighs
a read it started against the lookups left by their measured cost, and
where the two cost about the same (as here) may drop it under load, so at
least one of the KMI_RUNS runs must read the table whole. Then
"done".

Usage: pyodbc_key_join_memory.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import sqlite3
import sys
import uuid

from cassandra.concurrent import execute_concurrent_with_args
from tools_support import keyspace_session, load_table, results_per_mode

dsn, keyspace = sys.argv[1], sys.argv[2]
INNER_ROWS = 60000
TEXT_ROWS = 8000
UUID_ROWS = 6000
OUTER_ROWS = 12000
# The limit, the pages in flight, the rows fetched and the heap's slack.
GROWTH_ALLOWED = 10 << 20


def text_key(n):
    return "t%05d" % n


def uuid_key(n):
    return str(uuid.UUID(int=(n * 7919) << 64 | n))


def outer_row(c):
    d = None if 0 == c % 13 else (c * 19) % INNER_ROWS if 0 != c % 11 else INNER_ROWS + c
    t = text_key((c * 7) % TEXT_ROWS if 0 != c % 17 else TEXT_ROWS + c)
    return (1, c, d, t)


inner = [(i, ("%06d-" % i) * 57 + "z", text_key(i % (TEXT_ROWS + 500))) for i in range(INNER_ROWS)]
texts = [(text_key(n), uuid_key(n % (UUID_ROWS + 300)), ("%05d-" % n) * 66 + "y") for n in range(TEXT_ROWS)]
uuids = [(uuid_key(n), n, ("%05d+" % n) * 66 + "x") for n in range(UUID_ROWS)]
outer = [outer_row(c) for c in range(OUTER_ROWS)]
load_table(keyspace, "kmi", "id int PRIMARY KEY, s text, r text", inner)
load_table(keyspace, "kmt", "id text PRIMARY KEY, u uuid, s text",
           [(t, uuid.UUID(u), s) for t, u, s in texts])
load_table(keyspace, "kmu", "id uuid PRIMARY KEY, n int, s text", [(uuid.UUID(u), n, s) for u, n, s in uuids])
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s.kmo" % keyspace)
session.execute("CREATE TABLE %s.kmo (p int, c int, d int, t text, PRIMARY KEY (p, c))" % keyspace)
execute_concurrent_with_args(session,
                             session.prepare("INSERT INTO %s.kmo (p, c, d, t) VALUES (?, ?, ?, ?)" % keyspace),
                             outer, concurrency=100, raise_on_first_error=True)
database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE kmi (id INTEGER, s TEXT, r TEXT)")
database.execute("CREATE TABLE kmt (id TEXT, u TEXT, s TEXT)")
database.execute("CREATE TABLE kmu (id TEXT, n INTEGER, s TEXT)")
database.execute("CREATE TABLE kmo (p INTEGER, c INTEGER, d INTEGER, t TEXT)")
database.executemany("INSERT INTO kmi VALUES (?, ?, ?)", inner)
database.executemany("INSERT INTO kmt VALUES (?, ?, ?)", texts)
database.executemany("INSERT INTO kmu VALUES (?, ?, ?)", uuids)
database.executemany("INSERT INTO kmo VALUES (?, ?, ?, ?)", outer)
JOIN = ("SELECT e.c, d.id, SUBSTRING(d.s, 395, 6) FROM {ks}kmo e JOIN {ks}kmi d ON d.id = e.d"
        " WHERE e.p = 1")
QUERIES = [
    JOIN,
    "SELECT e.c, d.id, d.r FROM {ks}kmo e LEFT JOIN {ks}kmi d ON d.id = e.d WHERE e.p = 1",
    "SELECT e.c, e.d, d.id FROM {ks}kmi d RIGHT JOIN {ks}kmo e ON e.d = d.id WHERE e.p = 1",
    # A chain: the uuid sought comes from the row found by text.
    "SELECT e.c, t.id, x.n, SUBSTRING(x.s, 1, 6) FROM {ks}kmo e JOIN {ks}kmt t ON t.id = e.t"
    " LEFT JOIN {ks}kmu x ON x.id = t.u WHERE e.p = 1",
    # Executed again: the rows are read afresh.
    JOIN,
]
KMI_RUNS = 4
expected = [sorted(database.execute(query.format(ks="").replace("SUBSTRING", "SUBSTR")).fetchall(),
                   key=repr) for query in QUERIES]


def kmi_reads():
    """The node's counts of single-partition reads (lookups) and range reads (pages of whole reads) of kmi."""
    counts = []
    for view in ("local_read_latency", "local_scan_latency"):
        rows = list(session.execute("SELECT count FROM system_views.%s WHERE keyspace_name = %%s AND "
                                    "table_name = 'kmi'" % view, [keyspace]))
        counts.append(rows[0].count if rows else 0)
    return counts


def outcome(answers):
    if answers is None:
        return "no result"
    for query, answer, rows in zip(QUERIES, answers, expected):
        if isinstance(answer[0], str):
            return "%s: %s" % (query, answer[0])
        if sorted(answer[0], key=repr) != rows:
            return "differs: %s: %d rows for %d" % (query, len(answer[0]), len(rows))
    return "as sqlite"


statements = [query.format(ks=keyspace + ".") for query in QUERIES]
before = kmi_reads()
limited = results_per_mode(dsn, [("1 MB", 1)], statements, keys="StringColumnLength=200;", peak=True)["1 MB"]
after = kmi_reads()
line = "1 MB: " + outcome(limited)
if limited is not None:
    growth = max(answer[2] for answer in limited)
    line += ", held within the limit" if growth <= GROWTH_ALLOWED else ", grew by %d bytes" % growth
lookups, pages = after[0] - before[0], after[1] - before[1]
line += (", kmi read whole" if (0 < pages) and (lookups < (KMI_RUNS - 1) * OUTER_ROWS)
         else ", kmi looked up %d times (%d pages read)" % (lookups, pages))
print(line)
print("default: " + outcome(results_per_mode(dsn, [("default", None)], statements)["default"]))
cluster.shutdown()
print("done")
