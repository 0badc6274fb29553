"""A pyodbc application writes floats into a text column in SQL mode
(QueryMode 0) and reads approximate values as text; the Python Cassandra
driver reads the stored text back. Exponents have two digits at least, as
C's and SQLite's "%g" print them. Prints one "name: value" line per case,
then "done".

Usage: pyodbc_float_text.py DSN KEYSPACE
"""
import sys

import pyodbc

from tools_support import keyspace_session, load_table

FLOATS = [1e-30, 1e20, -2.5e-17, 1.5e300]

dsn, keyspace = sys.argv[1], sys.argv[2]
load_table(keyspace, "float_text", "k int PRIMARY KEY, t text", [])
cluster, session = keyspace_session(keyspace)
table = keyspace + ".float_text"

connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
for key, value in enumerate(FLOATS):
    cursor.execute("INSERT INTO %s (k, t) VALUES (?, ?)" % table, key, value)
stored = {row.k: row.t for row in session.execute("SELECT k, t FROM " + table)}
for key, value in enumerate(FLOATS):
    print("stored %r: %s" % (value, stored.get(key)))
print("cast: %s" % cursor.execute("SELECT CAST(CAST(1E-60 AS DOUBLE) AS VARCHAR(30)) FROM %s WHERE k = 0" % table).fetchone()[0])
connection.close()
cluster.shutdown()
print("done")
