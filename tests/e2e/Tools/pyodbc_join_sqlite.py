"""Joins in SQL mode (QueryMode 0) against SQLite on the same rows: people
(3,000 rows, some without a team) joined with teams (2,500 rows keyed by int,
text labels of the driver's default VARCHAR width), inner and left outer.
Prints one "name: outcome" line per join, then "done". The outcome is the row
count and whether the rows equal SQLite's, and the bytes the process wrote
while the join ran (a temporary table that swapped writes whole blocks).

Usage: pyodbc_join_sqlite.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import random
import sqlite3
import sys

import pyodbc
from cassandra.concurrent import execute_concurrent_with_args

from tools_support import keyspace_session, written_bytes

dsn, keyspace = sys.argv[1], sys.argv[2]
TEAMS = 2500
generator = random.Random(80)
# A tenth of the people name a team without a row, a twentieth none.
people = [(i, None if 0 == i % 20 else generator.randrange(TEAMS * 11 // 10), "name-%d" % i)
          for i in range(3000)]
teams = [(t, "label-%d-%s" % (t, "x" * generator.randrange(40))) for t in range(TEAMS)]

cluster, session = keyspace_session(keyspace)
for ddl in ("DROP TABLE IF EXISTS {ks}.people", "DROP TABLE IF EXISTS {ks}.teams",
            "CREATE TABLE {ks}.people (id int PRIMARY KEY, team int, name text)",
            "CREATE TABLE {ks}.teams (team int PRIMARY KEY, label text)"):
    session.execute(ddl.format(ks=keyspace))
execute_concurrent_with_args(
    session, session.prepare("INSERT INTO %s.people (id, team, name) VALUES (?, ?, ?)" % keyspace), people,
    concurrency=100, raise_on_first_error=True)
execute_concurrent_with_args(
    session, session.prepare("INSERT INTO %s.teams (team, label) VALUES (?, ?)" % keyspace), teams,
    concurrency=100, raise_on_first_error=True)
cluster.shutdown()

database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE people (id INTEGER, team INTEGER, name TEXT)")
database.execute("CREATE TABLE teams (team INTEGER, label TEXT)")
database.executemany("INSERT INTO people VALUES (?, ?, ?)", people)
database.executemany("INSERT INTO teams VALUES (?, ?)", teams)



connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
QUERIES = [
    ("inner join", "SELECT p.id, p.name, t.label FROM {ks}people p JOIN {ks}teams t ON p.team = t.team"),
    ("left join", "SELECT p.id, p.name, t.label FROM {ks}people p LEFT OUTER JOIN {ks}teams t ON p.team = t.team"),
]
for name, query in QUERIES:
    try:
        before = written_bytes()
        cursor.execute(query.format(ks=keyspace + "."))
        rows = [tuple(row) for row in cursor.fetchall()]
        written = written_bytes() - before
        expected = database.execute(query.format(ks="")).fetchall()
        same = "same as sqlite" if sorted(rows, key=repr) == sorted(expected, key=repr) else "differs from sqlite"
        print("%s: %d rows, %s, %s" % (name, len(rows), same,
                                       "no swap" if written < (256 << 10) else "wrote %d bytes" % written))
    except pyodbc.Error as error:
        print("%s: error %s" % (name, error))
connection.close()
print("done")
