"""A pyodbc application writes floats and integers into decimal columns in
SQL mode (QueryMode 0) at DecimalColumnScale 10 (the default), 0 and 20;
the Python Cassandra driver reads the rows back and Python's decimal says
what each must hold, digits and scale alike: a float is the shortest decimal
that reads back as the same float (a whole one has scale 0), an integer has
scale 0, text keeps the scale it was written with, whatever scale it is
declared with; a declared scale is the most fraction digits a number keeps,
never one it is padded to. Prints
one "name: ok" line per group (or the rows that differ), then "done".

Usage: pyodbc_decimal_writes.py DSN KEYSPACE
"""
import decimal
import math
import re
import sys

import pyodbc

from tools_support import keyspace_session

# (value, declared scale, what is stored)
DECLARED = [("500", 10, "500"), ("1.01", 15, "1.01"), ("1.23456", 2, "1.23456"), ("-2.675", 2, "-2.675"),
            (0.1, 20, "0.1"), (2.675, 2, "2.68"), (decimal.Decimal("3.10000"), 10, "3.10000"),
            ("0.000", 10, "0.000")]
FLOATS = [3.14159, 2.675, 1e-30, 4e-11, 0.1, -2.5, 500.0, 123456.789, 1e22, 5e-324, 0.0, -1.5e-7]


def shortest(value):
    """The decimal a float is written as: its shortest text, whole numbers at scale 0."""
    exact = decimal.Decimal(repr(value))
    if exact == exact.to_integral_value() and abs(exact) < 10 ** 38:
        return decimal.Decimal(int(exact))
    return exact


def rounded(value, scale):
    """A value written with a declared scale: rounded half away from zero to it where it has more fraction
    digits, else as it is."""
    if shortest(value).as_tuple().exponent >= -scale:
        return shortest(value)
    return shortest(value).quantize(decimal.Decimal(1).scaleb(-scale), rounding=decimal.ROUND_HALF_UP)


def report(name, expected, stored):
    """expected and stored: {key: Decimal}; equal only with the same digits and exponent."""
    wrong = ["%s: wrote %r, stored %r" % (key, expected[key], stored.get(key))
             for key in sorted(expected)
             if stored.get(key) is None or stored[key].as_tuple() != expected[key].as_tuple()]
    print("%s: %s" % (name, "ok" if not wrong else "; ".join(wrong)))


def stored(session, table):
    return {row.k: row.d for row in session.execute("SELECT k, d FROM " + table)}


def run(cursor, statement, *parameters):
    """Executes; the SQLSTATEs of the statement's messages, or None after an error."""
    try:
        cursor.execute(statement, *parameters)
    except pyodbc.Error as error:
        print("error %s: %s" % (statement, error))
        return None
    return [re.search(r"\[([0-9A-Z]{5})\]", " ".join(map(str, message))).group(1)
            for message in cursor.messages]


def run_declared(cursor, statement, parameters, sizes):
    """Executes with the parameters declared as sizes (None: as pyodbc binds them); its SQLSTATEs."""
    cursor.setinputsizes(sizes)
    states = run(cursor, statement, *parameters)
    cursor.setinputsizes([None] * len(parameters))
    return states


dsn, keyspace = sys.argv[1], sys.argv[2]
cluster, session = keyspace_session(keyspace)
source = keyspace + ".wr_double_source"
session.execute("DROP TABLE IF EXISTS " + source)
session.execute("CREATE TABLE %s (k int PRIMARY KEY, x double)" % source)
for key, value in enumerate(FLOATS):
    session.execute("INSERT INTO %s (k, x) VALUES (%%s, %%s)" % source, (key, value))

for scale in (None, 0, 20):
    name = "default" if scale is None else str(scale)
    table = "%s.wr_doubles_%s" % (keyspace, name)
    session.execute("DROP TABLE IF EXISTS " + table)
    session.execute("CREATE TABLE %s (k int PRIMARY KEY, d decimal)" % table)
    keys = "" if scale is None else "DecimalColumnScale=%d;" % scale
    connection = pyodbc.connect("DSN=%s;QueryMode=0;%s" % (dsn, keys), autocommit=True)
    cursor = connection.cursor()
    insert = "INSERT INTO %s (k, d) VALUES (?, ?)" % table
    expected = {}
    # Floats as parameters (C DOUBLE declared DOUBLE), from a double column
    # and from a DOUBLE expression.
    for key, value in enumerate(FLOATS):
        run(cursor, insert, key, value)
        expected[key] = shortest(value)
    run(cursor, "INSERT INTO %s (k, d) SELECT k + 100, x FROM %s" % (table, source))
    expected.update({key + 100: shortest(value) for key, value in enumerate(FLOATS)})
    run(cursor, "INSERT INTO %s (k, d) VALUES (200, {fn PI()})" % table)
    expected[200] = shortest(math.pi)
    report("doubles at scale %s" % name, expected, stored(session, table))

    # Floats given a declared scale: rounded (never cut) to it, never padded.
    expected = {}
    for declared in (2, 20):
        for key, value in enumerate(FLOATS[:7]):
            cursor.setinputsizes([None, (pyodbc.SQL_DECIMAL, 38, declared)])
            run(cursor, insert, 300 + 100 * declared + key, value)
            expected[300 + 100 * declared + key] = rounded(value, declared)
    actual = stored(session, table)
    report("declared doubles at scale %s" % name, expected, actual)

    # Integers: literals, text, pyodbc ints and an UPDATE all keep scale 0;
    # text with a fraction keeps its digits.
    cursor = connection.cursor()
    expected = {}
    run(cursor, "INSERT INTO %s (k, d) VALUES (1000, 500)" % table)
    run(cursor, insert, 1001, "500")
    run(cursor, insert, 1002, 500)
    run(cursor, insert, 1003, "500.00")
    run(cursor, insert, 1004, "-1200")
    run(cursor, "INSERT INTO %s (k, d) VALUES (1005, 1)" % table)
    run(cursor, "UPDATE %s SET d = 600 WHERE k = 1005" % table)
    expected.update({1000: decimal.Decimal("500"), 1001: decimal.Decimal("500"), 1002: decimal.Decimal("500"),
                     1003: decimal.Decimal("500.00"), 1004: decimal.Decimal("-1200"),
                     1005: decimal.Decimal("600")})
    report("integers at scale %s" % name, expected, stored(session, table))

    # Text declared DECIMAL(38, s) is stored as given; floats and Decimals
    # keep their own scale up to s, more fraction digits rounded half away
    # from zero with 01S07, in an INSERT and an UPDATE alike.
    expected, warnings = {}, []
    for key, (value, scale, written) in enumerate(DECLARED, 3000):
        want = ["01S07"] if decimal.Decimal(written) != decimal.Decimal(str(value)) else []
        sizes = [None, (pyodbc.SQL_DECIMAL, 38, scale)]
        run(cursor, "INSERT INTO %s (k, d) VALUES (%d, 0)" % (table, key + 100))
        for statement, parameters in ((insert, (key, value)),
                                      ("UPDATE %s SET d = ? WHERE k = ?" % table, (value, key + 100))):
            if statement != insert:
                sizes = [sizes[1], None]
            states = run_declared(cursor, statement, parameters, sizes)
            if states != want:
                warnings.append("%r declared (38,%d) gave %r" % (value, scale, states))
        expected[key] = expected[key + 100] = decimal.Decimal(written)
    report("declared scales at scale %s" % name, expected, stored(session, table))
    print("declared warnings at scale %s: %s" % (name, "; ".join(warnings) or "ok"))
    connection.close()

# One value written in every form is one key, and a condition in every form
# finds that one row.
table = keyspace + ".wr_integer_keys"
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k decimal PRIMARY KEY, v int)" % table)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
run(cursor, "INSERT INTO %s (k, v) VALUES (500, 0)" % table)
DECIMAL_38_10 = (pyodbc.SQL_DECIMAL, 38, 10)
forms = [("500", None), (500, None), ("500", DECIMAL_38_10), (500.0, DECIMAL_38_10),
         (decimal.Decimal("500"), None), (decimal.Decimal("500"), DECIMAL_38_10)]
for v, (value, size) in enumerate(forms, 1):
    run_declared(cursor, "INSERT INTO %s (k, v) VALUES (?, ?)" % table, (value, v), [size, None])
last = len(forms)
keys = sorted((row.k, row.v) for row in session.execute("SELECT k, v FROM " + table))
found = [row.v for row in session.execute("SELECT v FROM %s WHERE k = 500" % table)]
wrong = []
if [(decimal.Decimal("500"), last)] != keys or [last] != found:
    wrong.append("%r, k = 500 finds %r" % (keys, found))
for value, size in forms:
    cursor.setinputsizes([size])
    try:
        rows = [row[0] for row in cursor.execute("SELECT v FROM %s WHERE k = ?" % table, value).fetchall()]
    except pyodbc.Error as error:
        rows = str(error)
    cursor.setinputsizes([None])
    if [last] != rows:
        wrong.append("k = %r declared %r finds %r" % (value, size, rows))
print("integer keys: %s" % ("; ".join(wrong) or "ok"))
connection.close()
cluster.shutdown()
print("done")
