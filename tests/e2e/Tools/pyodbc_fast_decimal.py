"""pyodbc's fast_executemany writes Python Decimals into a decimal key in SQL
mode (QueryMode 0), as a pandas frame written by the README's recipe does.
pyodbc sends each Decimal as SQL_C_NUMERIC at the scale SQLDescribeParam
gives (0 for a decimal, described as VARCHAR(255)) with the described size
(255) as the record's precision. The Python Cassandra driver reads the rows
back: whole Decimals and fractional ones sent as text keep their digits and
scale; with setinputsizes (SQL_DECIMAL, 38, 10) pyodbc pads to 10 digits.
A varint key (described NUMERIC(73): 72 digits and a sign) takes Decimals
and text bound as described, and longer integers as text declared VARCHAR,
whole.
Prints one "name: ok" line per group (or what differs), then "done".

Usage: pyodbc_fast_decimal.py DSN KEYSPACE
"""
import decimal
import sys

import pandas
import pyodbc

from tools_support import keyspace_session

D = decimal.Decimal
# At most 28 digits: pyodbc scales a Decimal in the default context of 28.
WHOLE = [D("7"), D("-1234567890123456789012345678"), D("0"), D("500")]
FRACTIONS = ["2.675", "1E-30", "-0.5", "12345678901234567890.125"]


def check(name, session, table, expected):
    """expected: {n: Decimal}; equal only with the same digits and exponent."""
    stored = {row.n: row.k for row in session.execute("SELECT n, k FROM " + table)}
    wrong = ["%s: wrote %r, stored %r" % (n, expected[n], stored.get(n)) for n in sorted(expected)
             if stored.get(n) is None or stored[n].as_tuple() != expected[n].as_tuple()]
    print("%s: %s" % (name, "; ".join(wrong) or "ok"))


def write(cursor, table, rows, sizes=None):
    cursor.fast_executemany = True
    if sizes:
        cursor.setinputsizes(sizes)
    try:
        cursor.executemany("INSERT INTO %s (k, n) VALUES (?, ?)" % table, rows)
        return None
    except pyodbc.Error as error:
        return error
    finally:
        cursor.setinputsizes([None, None])


dsn, keyspace = sys.argv[1], sys.argv[2]
cluster, session = keyspace_session(keyspace)
table = keyspace + ".fast_decimal"
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k decimal PRIMARY KEY, n int)" % table)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()

error = write(cursor, table, [(value, n) for n, value in enumerate(WHOLE)])
print("whole decimals: %s" % ("error %s" % error if error else "written"))
check("whole decimals stored", session, table, {n: value for n, value in enumerate(WHOLE)})
found = [cursor.execute("SELECT n FROM %s WHERE k = ?" % table, value).fetchall() for value in WHOLE]
print("whole decimals found: %s" % ("ok" if [[(n,)] for n in range(len(WHOLE))] == [[tuple(r) for r in rows]
                                                                                  for rows in found] else found))

# The README's pandas recipe, the Decimal column sent as text.
frame = pandas.DataFrame({"k": [D(text) for text in FRACTIONS], "n": range(10, 10 + len(FRACTIONS))})
frame["k"] = frame["k"].map(str)
error = write(cursor, table, list(frame.itertuples(index=False)))
print("fractional decimals as text: %s" % ("error %s" % error if error else "written"))
check("fractional decimals as text stored", session, table,
      {10 + n: D(text) for n, text in enumerate(FRACTIONS)})

# Decimals with a fraction at the described scale: pyodbc refuses them.
error = write(cursor, table, [(D("2.5"), 20)])
print("fraction at scale 0: %s" % ("refused by pyodbc" if error and "loses precision" in str(error) else error))

# A declared scale: pyodbc pads each value to it.
error = write(cursor, table, [(D("2.5"), 30), (D("7"), 31)], [(pyodbc.SQL_DECIMAL, 38, 10), None])
print("declared scale 10: %s" % ("error %s" % error if error else "written"))
check("declared scale 10 stored", session, table, {30: D("2.5000000000"), 31: D("7.0000000000")})

# A varint key (described NUMERIC(73)): Decimals and text of up to 73
# characters bound as described (pyodbc sizes a text buffer by the described
# size); declared VARCHAR, every digit goes.
varints = keyspace + ".fast_varint"
session.execute("DROP TABLE IF EXISTS " + varints)
session.execute("CREATE TABLE %s (k varint PRIMARY KEY, n int)" % varints)
AS_DESCRIBED = [D("7"), D("-" + "9" * 28), "1" + "2" * 37, str(-2 ** 120)]
LONG = ["1" + "2" * 44, str(2 ** 239 - 1), str(-2 ** 239)]
error = write(cursor, varints, [(value, n) for n, value in enumerate(AS_DESCRIBED)])
print("varints as described: %s" % ("error %s" % error if error else "written"))
error = write(cursor, varints, [(LONG[0], 99)])
print("long varint as described: %s" % ("error %s" % error if error else "written"))
error = write(cursor, varints, [(value, 10 + n) for n, value in enumerate(LONG)], [(pyodbc.SQL_VARCHAR, 80, 0), None])
print("long varints as varchar: %s" % ("error %s" % error if error else "written"))
expected = dict([(n, int(value)) for n, value in enumerate(AS_DESCRIBED)] +
                [(10 + n, int(value)) for n, value in enumerate(LONG)])
stored = {row.n: row.k for row in session.execute("SELECT n, k FROM " + varints)}
print("varints stored: %s" % ("ok" if stored == expected else stored))
connection.close()
cluster.shutdown()
print("done")
