"""DISTINCT, GROUP BY, COUNT(DISTINCT) and UNION in SQL mode (QueryMode 0)
over a few thousand Cassandra rows, each result held against SQLite's on the
same rows (as a multiset: SQL leaves their order open). The rows repeat
their keys many times over several sort blocks, with NULLs, texts differing
in case or by a trailing blank, and -0.0 beside 0.0. Prints "name: same" or
"name: differs ..." per query, then "done".

Usage: pyodbc_distinct_group_by.py DSN KEYSPACE
"""
import decimal
import random
import sqlite3
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
ROWS = 4000
table = keyspace + ".grouping"

cql = pyodbc.connect("DSN=%s;QueryMode=1" % dsn, autocommit=True)
cql.cursor().execute("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                     " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
cql.cursor().execute("DROP TABLE IF EXISTS " + table)
cql.cursor().execute("CREATE TABLE %s (id int PRIMARY KEY, city text, tag text, grp int, amount double)" % table)
cql.close()

generator = random.Random(80)
cities = ["city-%d" % i for i in range(40)] + ["City-1", "city-1 ", ""]
rows = []
for i in range(ROWS):
    tag = None if 0 == i % 7 else "t%d" % generator.randrange(5)
    amount = None if 0 == i % 11 else generator.choice([0.0, -0.0, 1.5, -2.25, 1e300])
    rows.append((i, generator.choice(cities), tag, generator.randrange(900), amount))

connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
cursor.fast_executemany = True
cursor.executemany("INSERT INTO %s (id, city, tag, grp, amount) VALUES (?, ?, ?, ?, ?)" % table, rows)

reference = sqlite3.connect(":memory:")
reference.execute("CREATE TABLE grouping (id INTEGER, city TEXT, tag TEXT, grp INTEGER, amount REAL)")
reference.executemany("INSERT INTO grouping VALUES (?, ?, ?, ?, ?)", rows)

QUERIES = [
    ("distinct text", "SELECT DISTINCT city FROM {t}"),
    ("distinct with nulls", "SELECT DISTINCT tag FROM {t}"),
    ("distinct two columns", "SELECT DISTINCT tag, grp FROM {t}"),
    ("distinct zeros", "SELECT DISTINCT amount FROM {t}"),
    ("distinct of all rows", "SELECT DISTINCT id, city FROM {t}"),
    ("group by text", "SELECT city, COUNT(*), SUM(grp), MIN(tag), MAX(amount) FROM {t} GROUP BY city"),
    ("group by nulls", "SELECT tag, COUNT(*), COUNT(amount), AVG(grp) FROM {t} GROUP BY tag"),
    ("group by many", "SELECT grp, COUNT(*), MIN(city) FROM {t} GROUP BY grp"),
    ("group by two columns", "SELECT tag, amount, COUNT(*) FROM {t} GROUP BY tag, amount"),
    ("count distinct", "SELECT tag, COUNT(DISTINCT city) FROM {t} GROUP BY tag"),
    ("union", "SELECT city FROM {t} UNION SELECT tag FROM {t}"),
]


def normalized(result):
    """A multiset of rows: floats and decimals rounded (AVG's digits: SQLite's float against the exact
    average of integers), zeros of either sign alike."""
    cells = []
    for row in result:
        cells.append(tuple(round(float(value), 6) + 0.0 if isinstance(value, (float, decimal.Decimal)) else value
                           for value in row))
    return sorted(cells, key=repr)


for name, query in QUERIES:
    try:
        got = normalized(cursor.execute(query.format(t=table)).fetchall())
        expected = normalized(reference.execute(query.format(t="grouping")).fetchall())
        if got == expected:
            print("%s: same" % name)
        else:
            print("%s: differs, %d rows against %d: %r" % (name, len(got), len(expected),
                                                          [row for row in got if row not in expected][:5]))
    except pyodbc.Error as error:
        print("%s: error %s" % (name, error))
cursor.execute("DROP TABLE " + table)
print("done")
connection.close()
