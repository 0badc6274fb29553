"""UPDATE and DELETE by partition key with a parameter array (pyodbc's
fast_executemany: one execution of many parameter sets) in SQL mode
(QueryMode 0): each set is a lookup of its key, as one execution is, never a
read of the whole table. The rows Cassandra then holds (read back through
CQL) equal SQLite's after the same statements.

Tables: kws (id int PRIMARY KEY, v int, s text) of 5,000 rows, kwt (id text
PRIMARY KEY, v int) of 2,000 rows and kwp (a int, b text, c int, v int,
PRIMARY KEY ((a, b), c)), 300 partitions of 4 rows. For each statement it
prints "name: " with whether the tables equal SQLite's, and whether the node
counted no range read of the table while it ran (its own system_views
counts); then "done".

Usage: pyodbc_key_write_sets.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import sqlite3
import sys

import pyodbc
from cassandra.concurrent import execute_concurrent_with_args

from tools_support import keyspace_session, load_table

dsn, keyspace = sys.argv[1], sys.argv[2]
plain = [(i, i * 3, "s%d" % i) for i in range(5000)]
texts = [("t%04d" % i, i) for i in range(2000)]
pairs = [(a, "b%d" % (a % 7), c, a * 10 + c) for a in range(300) for c in range(4)]
load_table(keyspace, "kws", "id int PRIMARY KEY, v int, s text", plain)
load_table(keyspace, "kwt", "id text PRIMARY KEY, v int", texts)
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s.kwp" % keyspace)
session.execute("CREATE TABLE %s.kwp (a int, b text, c int, v int, PRIMARY KEY ((a, b), c))" % keyspace)
execute_concurrent_with_args(session, session.prepare("INSERT INTO %s.kwp (a, b, c, v) VALUES (?, ?, ?, ?)"
                                                      % keyspace), pairs, concurrency=100, raise_on_first_error=True)
database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE kws (id INTEGER, v INTEGER, s TEXT)")
database.execute("CREATE TABLE kwt (id TEXT, v INTEGER)")
database.execute("CREATE TABLE kwp (a INTEGER, b TEXT, c INTEGER, v INTEGER)")
database.executemany("INSERT INTO kws VALUES (?, ?, ?)", plain)
database.executemany("INSERT INTO kwt VALUES (?, ?)", texts)
database.executemany("INSERT INTO kwp VALUES (?, ?, ?, ?)", pairs)

# (name, table, statement, sets): keys found, missing, repeated.
STATEMENTS = [
    ("update by int key", "kws", "UPDATE {ks}kws SET v = ?, s = ? WHERE id = ?",
     [(-i, "u%d" % i, i * 37) for i in range(10)] + [(7, "missing", 99999), (8, "again", 37)]),
    ("update by text key", "kwt", "UPDATE {ks}kwt SET v = ? WHERE id = ?",
     [(-i, "t%04d" % (i * 11)) for i in range(10)] + [(5, "none")]),
    ("update by two-column key", "kwp", "UPDATE {ks}kwp SET v = ? WHERE a = ? AND b = ?",
     [(-i, i * 13, "b%d" % (i * 13 % 7)) for i in range(10)] + [(1, 3, "b0")]),
    ("update by key and more", "kws", "UPDATE {ks}kws SET v = v + 1 WHERE id = ? AND v > ?",
     [(i * 5, i * 10) for i in range(10)]),
    ("delete by int key", "kws", "DELETE FROM {ks}kws WHERE id = ?", [(i * 41,) for i in range(10)] + [(-5,)]),
    ("delete by two-column key", "kwp", "DELETE FROM {ks}kwp WHERE a = ? AND b = ?",
     [(i * 17, "b%d" % (i * 17 % 7)) for i in range(10)]),
    # By several keys (IN or OR, literals or parameters): each key looked up.
    ("update by keys in a list", "kws", "UPDATE {ks}kws SET v = ? WHERE id IN (?, ?)",
     [(-i, i * 7 + 1, i * 7 + 2) for i in range(5)]),
    ("update by keys or keys", "kws", "UPDATE {ks}kws SET v = ? WHERE id = ? OR id = ?",
     [(-i, i * 7 + 3, i * 7 + 4) for i in range(5)]),
    ("delete by keys in a list", "kws", "DELETE FROM {ks}kws WHERE id IN (?, ?)", [(i * 11 + 5, i * 11 + 6)
                                                                                  for i in range(5)]),
    ("update by literal keys in a list", "kws", "UPDATE {ks}kws SET v = ? WHERE id IN (4001, 4002)", [(7,)]),
]
ORDERED = {"kws": "id", "kwt": "id", "kwp": "a, b, c"}


def range_reads(table):
    """The node's count of range reads (scans) of the table."""
    rows = list(session.execute("SELECT count FROM system_views.local_scan_latency WHERE keyspace_name = %s "
                                "AND table_name = %s", [keyspace, table]))
    return rows[0].count if rows else 0


def held(table):
    """The table's rows as Cassandra holds them, in SQLite's order."""
    return sorted(tuple(row) for row in session.execute("SELECT %s FROM %s.%s" % (
        {"kws": "id, v, s", "kwt": "id, v", "kwp": "a, b, c, v"}[table], keyspace, table)))


connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
cursor.fast_executemany = True
for name, table, statement, sets in STATEMENTS:
    try:
        before = range_reads(table)
        cursor.executemany(statement.format(ks=keyspace + "."), sets)
        scans = range_reads(table) - before
        database.executemany(statement.format(ks=""), sets)
        expected = sorted(database.execute("SELECT * FROM %s ORDER BY %s" % (table, ORDERED[table])).fetchall())
        same = "as sqlite" if held(table) == expected else "differs from sqlite"
        print("%s: %s, %s" % (name, same, "no scan" if 0 == scans else "%d scans" % scans))
    except pyodbc.Error as error:
        print("%s: error %s" % (name, error))
connection.close()
cluster.shutdown()
print("done")
