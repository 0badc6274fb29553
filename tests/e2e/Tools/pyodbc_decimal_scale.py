"""A pyodbc application writes decimals in SQL mode (QueryMode 0), as Decimal
parameters and as literals; the Python Cassandra driver reads them back and
finds each key by the value written, scale included. Prints one
"name: outcome" line per step, then "done".

Usage: pyodbc_decimal_scale.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".scales"
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k decimal PRIMARY KEY, v int, d decimal)" % table)

connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()


def step(name, action):
    try:
        print("%s: %s" % (name, action()))
    except Exception as error:
        print("%s: error %s" % (name, error))


insert = "INSERT INTO %s (k, v, d) VALUES (?, ?, ?)" % table
step("parameters", lambda: cursor.execute(insert, decimal.Decimal("0.123456789012345"), 1,
                                          decimal.Decimal("1E-30")).rowcount)
step("more parameters", lambda: cursor.execute(insert, decimal.Decimal("1.010"), 2,
                                               decimal.Decimal("12345.678901234567890123")).rowcount)
step("literals", lambda: cursor.execute("INSERT INTO %s (k, v, d) VALUES (1.01, 3, 0.00000000004)"
                                        % table).rowcount)
for row in sorted(session.execute("SELECT v, k, d FROM " + table)):
    print("stored: %d %r %r" % (row.v, row.k, row.d))
for key in ("0.123456789012345", "1.010", "1.01", "1.0100000000"):
    found = session.execute("SELECT v FROM %s WHERE k = %%s" % table, [decimal.Decimal(key)])
    print("key %s: %s" % (key, [row.v for row in found]))
step("read back", lambda: sorted((row[1], row[0]) for row in cursor.execute("SELECT d, v FROM " + table)))
connection.close()
cluster.shutdown()
print("done")
