"""pyodbc's executemany (fast_executemany: one parameter array) in SQL mode
(QueryMode 0) with a value that cannot be an integer in one row: the rows
before it are in the table as soon as executemany returns (which raises the
failure, the last row's too), and nothing more appears
when the cursor is closed. Prints per case "bad R of N: outcome;
after executemany: rows; after close: rows", the outcome being "ok" or
"error" with the error's SQLSTATE; then "done".

Usage: pyodbc_parameter_array.py DSN KEYSPACE (the table is made and read back
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".bad_values"
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s" % table)
session.execute("CREATE TABLE %s (k int PRIMARY KEY, v int)" % table)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)


def stored(first, count):
    rows = session.execute("SELECT k, v FROM %s" % table)
    return ",".join("(%d %d)" % (row.k, row.v) for row in sorted(rows) if first <= row.k < first + count) or "none"


for bad, count in ((2, 2), (3, 4), (1, 3)):
    first = 10 * count + bad
    rows = [(first + i, "abc" if i + 1 == bad else str(i + 1)) for i in range(count)]
    cursor = connection.cursor()
    cursor.fast_executemany = True
    try:
        cursor.executemany("INSERT INTO %s (k, v) VALUES (?, ?)" % table, rows)
        outcome = "ok"
    except pyodbc.Error as error:
        outcome = "error " + error.args[0]
    written = stored(first, count)
    cursor.close()
    print("bad %d of %d: %s; after executemany: %s; after close: %s" % (bad, count, outcome, written,
                                                                         stored(first, count)))
connection.close()
cluster.shutdown()
print("done")
