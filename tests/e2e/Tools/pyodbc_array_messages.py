"""pyodbc's fast_executemany (one parameter array) in SQL mode (QueryMode 0):
the failure of a set names the set whatever the value is (text that is no
number, NaN), and an UPDATE stopped part-way through a set says how many
rows the statement wrote before it stopped, as many as Cassandra holds
changed (read back through the Python Cassandra client). Prints one
"name: outcome" line per case, then "done".

Usage: pyodbc_array_messages.py DSN KEYSPACE
"""
import sys

import pyodbc

from cassandra.concurrent import execute_concurrent_with_args

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
cluster, session = keyspace_session(keyspace)
prices = keyspace + ".prices"
session.execute("DROP TABLE IF EXISTS " + prices)
session.execute("CREATE TABLE %s (id int PRIMARY KEY, price decimal)" % prices)
# Group 1: 100 rows of 1; group 2: 3,000 rows of their id, so that times
# 1,000,000 the rows past id 2147 are out of an int's range.
grouped = keyspace + ".grouped"
session.execute("DROP TABLE IF EXISTS " + grouped)
session.execute("CREATE TABLE %s (g int, id int, v int, PRIMARY KEY (g, id))" % grouped)
execute_concurrent_with_args(session, session.prepare("INSERT INTO %s (g, id, v) VALUES (?, ?, ?)" % grouped),
                             [(1, i, 1) for i in range(1, 101)] + [(2, i, i) for i in range(1, 3001)],
                             concurrency=100, raise_on_first_error=True)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)


def says(error, text):
    return "names it" if text in error.args[1] else "does not name it: " + error.args[1]


for bad in ("n/a", "NaN"):
    rows = [(i, "1.5") for i in range(1, 13)]
    rows[10] = (11, bad)
    cursor = connection.cursor()
    cursor.fast_executemany = True
    try:
        cursor.executemany("INSERT INTO %s (id, price) VALUES (?, ?)" % prices, rows)
        print("%s at set 11: written" % bad)
    except pyodbc.Error as error:
        print("%s at set 11: %s, %s" % (bad, error.args[0], says(error, "(parameter set 11)")))
    cursor.close()

cursor = connection.cursor()
cursor.fast_executemany = True
try:
    cursor.executemany("UPDATE %s SET v = v * ? WHERE g = ?" % grouped, [(2, 1), (1000000, 2)])
    print("update stopped in set 2: written")
except pyodbc.Error as error:
    first = sum(1 for row in session.execute("SELECT v FROM %s WHERE g = 1" % grouped) if row.v == 2)
    second = sum(1 for row in session.execute("SELECT id, v FROM %s WHERE g = 2" % grouped)
                 if row.v != row.id)
    print("update stopped in set 2: %s, set 1 wrote %d, %s, %s" % (
        error.args[0], first, says(error, "(parameter set 2)"),
        says(error, "Rows 1 to %d of the statement were written" % (first + second))))
connection.close()
cluster.shutdown()
print("done")
