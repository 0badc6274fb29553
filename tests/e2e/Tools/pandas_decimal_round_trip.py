"""pandas writes a frame of a float and a Decimal column with to_sql and reads
it back with read_sql through pyodbc in SQL mode (QueryMode 0), at
DecimalColumnScale 10 (the default), 0 and 20; the Python Cassandra driver
reads the stored rows. Python's decimal says what each must hold, digits and
scale alike: a float is the shortest decimal that reads back as the same
float, a Decimal keeps its own digits. Prints one "name: ok" line per step
(or the rows that differ), then "done".

pandas drives a DBAPI connection that is not SQLAlchemy's as if it were
SQLite: it asks sqlite_master whether the table exists, so the keyspace has
a table of that name listing the frame's table.

Usage: pandas_decimal_round_trip.py DSN KEYSPACE
"""
import decimal
import sys
import warnings

import pandas
import pyodbc

from tools_support import keyspace_session

FLOATS = [3.14159, 2.675, 1e-30, 4e-11, 0.1, -2.5, 500.0, 123456.789]
DECIMALS = ["500", "0.10", "-1.5E-7", "12345.678901234567890123", "0.000", "-0.0001", "-7", "3.14159265358979323846"]


def shortest(value):
    """The decimal a float is written as: its shortest text, whole numbers at scale 0."""
    exact = decimal.Decimal(repr(value))
    return decimal.Decimal(int(exact)) if exact == exact.to_integral_value() else exact


def differences(expected, actual):
    """Rows (k, f, d) that differ in a value's digits or exponent."""
    wrong = []
    for key in sorted(expected):
        got = actual.get(key)
        if got is None or any(not isinstance(a, decimal.Decimal) or a.as_tuple() != e.as_tuple()
                              for e, a in zip(expected[key], got)):
            wrong.append("%s: wrote %r, got %r" % (key, expected[key], got))
    return "ok" if not wrong else "; ".join(wrong)


dsn, keyspace = sys.argv[1], sys.argv[2]
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s.sqlite_master" % keyspace)
session.execute("CREATE TABLE %s.sqlite_master (name text PRIMARY KEY, type text)" % keyspace)
# pandas warns that it only tests SQLAlchemy and sqlite3 connections.
warnings.simplefilter("ignore", UserWarning)
for scale in (None, 0, 20):
    name = "default" if scale is None else str(scale)
    table = "wr_frame_%s" % name
    session.execute("INSERT INTO %s.sqlite_master (name, type) VALUES (%%s, 'table')" % keyspace, [table])
    session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
    session.execute("CREATE TABLE %s.%s (k int PRIMARY KEY, f decimal, d decimal)" % (keyspace, table))
    keys = "" if scale is None else "DecimalColumnScale=%d;" % scale
    connection = pyodbc.connect("DSN=%s;QueryMode=0;DefaultKeyspace=%s;%s" % (dsn, keyspace, keys), autocommit=True)
    frame = pandas.DataFrame({"k": range(len(FLOATS)), "f": FLOATS, "d": [decimal.Decimal(d) for d in DECIMALS]})
    try:
        frame.to_sql(table, connection, if_exists="append", index=False)
    except Exception as error:
        print("to_sql at scale %s: error %s" % (name, error))
    expected = {k: (shortest(f), decimal.Decimal(d)) for k, (f, d) in enumerate(zip(FLOATS, DECIMALS))}
    stored = {row.k: (row.f, row.d) for row in session.execute("SELECT k, f, d FROM %s.%s" % (keyspace, table))}
    print("to_sql at scale %s: %s" % (name, differences(expected, stored)))
    read = pandas.read_sql("SELECT k, f, d FROM %s" % table, connection, coerce_float=False)
    print("read_sql at scale %s: %s" % (name, differences(
        expected, {int(row.k): (row.f, row.d) for row in read.itertuples()})))
    connection.close()
cluster.shutdown()
print("done")
