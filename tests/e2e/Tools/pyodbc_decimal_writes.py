"""A pyodbc application writes floats and integers into decimal columns in
SQL mode (QueryMode 0) at DecimalColumnScale 10 (the default), 0 and 20;
the Python Cassandra driver reads the rows back and Python's decimal says
what each must hold, digits and scale alike: a float is the shortest decimal
that reads back as the same float (a whole one has scale 0), an integer has
scale 0, text keeps the scale it was written with. Prints one "name: ok"
line per group (or the rows that differ), then "done".

Usage: pyodbc_decimal_writes.py DSN KEYSPACE
"""
import decimal
import math
import sys

import pyodbc

from tools_support import keyspace_session

FLOATS = [3.14159, 2.675, 1e-30, 4e-11, 0.1, -2.5, 500.0, 123456.789, 1e22, 5e-324, 0.0, -1.5e-7]


def shortest(value):
    """The decimal a float is written as: its shortest text, whole numbers at scale 0."""
    exact = decimal.Decimal(repr(value))
    if exact == exact.to_integral_value() and abs(exact) < 10 ** 38:
        return decimal.Decimal(int(exact))
    return exact


def rounded(value, scale):
    """A float written to a declared scale: its shortest decimal rounded half away from zero, or padded."""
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
    try:
        cursor.execute(statement, *parameters)
    except pyodbc.Error as error:
        print("error %s: %s" % (statement, error))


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

    # Floats given a declared scale: rounded (never cut) or padded to it.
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
    connection.close()

# One value written three ways is one key that another client finds.
table = keyspace + ".wr_integer_keys"
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k decimal PRIMARY KEY, v int)" % table)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
run(cursor, "INSERT INTO %s (k, v) VALUES (500, 1)" % table)
run(cursor, "INSERT INTO %s (k, v) VALUES (?, 2)" % table, "500")
run(cursor, "INSERT INTO %s (k, v) VALUES (?, 3)" % table, 500)
keys = sorted((row.k, row.v) for row in session.execute("SELECT k, v FROM " + table))
found = [row.v for row in session.execute("SELECT v FROM %s WHERE k = 500" % table)]
print("integer keys: %s" % ("ok" if [(decimal.Decimal("500"), 3)] == keys and [3] == found
                            else "%r, k = 500 finds %r" % (keys, found)))
connection.close()
cluster.shutdown()
print("done")
