"""pyodbc writes, finds and deletes decimal keys and values in SQL mode
(QueryMode 0), with execute and with executemany, plain and with
fast_executemany (which binds each parameter as SQLDescribeParam describes
it). Every value is stored with the digits and scale given, or refused:
never another value. The Python Cassandra driver reads the rows back
(Python's decimal compares digits and exponent) and finds each key with a
CQL WHERE k = <value>; rows next to the values (700.0000000001, 0, 0E-10)
stay as they are.

Expressions over a parameter bound by execute (? * 1 with a Decimal of 38
fraction digits, ? + 1 with 2.5 ...) store their exact value.

Prints one "<way> <type>: <outcome>" line per way of binding and Python type
("exact", "exact or refused (<n> refused)" where values were refused whole,
or what differs), then "done".

Usage: pyodbc_decimal_parameters.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import keyspace_session

D = decimal.Decimal
# fast_executemany scales each Decimal in Python's decimal context, which
# rounds to 28 digits by default before the driver sees the value: the
# context holds every digit of these values.
decimal.getcontext().prec = 72
VALUES = ["1.01", "7", "500", "0.001", "700.00000000005", "1E-30", "-0.5",
          "12345678901234567890123456789.012345678", "-1234567890123456789012345678.9012345678"]
NEIGHBOURS = ["700.0000000001", "0", "0E-10"]
# Python values of each type, with the text each must be stored as.
TYPES = {
    "Decimal": [(D(text), text) for text in VALUES],
    "str": [(text, text) for text in VALUES],
    "int": [(7, "7"), (500, "500"), (-12345678901234567, "-12345678901234567")],
    # A float is its shortest decimal; a whole one its exact integer.
    "float": [(1.01, "1.01"), (500.0, "500"), (0.001, "0.001"), (1e-30, "1E-30"), (-0.5, "-0.5"),
              (2.0 ** 60, "1152921504606846976"), (-1e23, "-99999999999999991611392")],
}


def same(stored, text):
    """Equal in digits and exponent, not only in value."""
    return stored is not None and stored.as_tuple() == D(text).as_tuple()


def run(cursor, way, statement, rows):
    """Runs the statement with each row of parameters the way given; the error text, or None."""
    try:
        if way == "execute":
            for row in rows:
                cursor.execute(statement, row)
        else:
            cursor.fast_executemany = (way == "fast_executemany")
            cursor.executemany(statement, rows)
    except pyodbc.Error as error:
        return str(error)
    return None


def check(session, connection, table, way, cases):
    """Writes each case, looks it up through SQL and CQL and deletes it; the outcome."""
    session.execute("TRUNCATE " + table)
    for n, text in enumerate(NEIGHBOURS, 100):
        session.execute("INSERT INTO %s (k, v, n) VALUES (%s, %s, %d)" % (table, text, text, n))
    cursor = connection.cursor()
    wrong, refused = [], 0
    for n, (value, text) in enumerate(cases):
        error = run(cursor, way, "INSERT INTO %s (k, v, n) VALUES (?, ?, ?)" % table, [(value, value, n)])
        rows = list(session.execute("SELECT k, v FROM %s WHERE k = %s" % (table, text)))
        written = [row for row in session.execute("SELECT k, v, n FROM " + table) if row.n == n]
        if error is not None:
            # Refused whole: nothing of it is stored, under any key.
            refused += 1
            if written:
                wrong.append("%r refused (%s) but stored %r" % (value, error, written))
            continue
        if len(rows) != 1 or not same(rows[0].k, text) or not same(rows[0].v, text):
            wrong.append("%r stored %r" % (value, [(str(row.k), str(row.v)) for row in written]))
            continue
        for column in ("k", "v"):
            found = cursor.execute("SELECT n FROM %s WHERE %s = ?" % (table, column), value).fetchall()
            if [tuple(row) for row in found] != [(n,)]:
                wrong.append("%s = %r finds %r" % (column, value, found))
        error = run(cursor, way, "DELETE FROM %s WHERE k = ?" % table, [(value,)])
        left = list(session.execute("SELECT n FROM %s WHERE k = %s" % (table, text)))
        if error is not None or left:
            wrong.append("delete %r: %s, left %r" % (value, error, left))
    neighbours = sorted((str(row.k), row.n) for row in session.execute("SELECT k, n FROM " + table))
    if neighbours != sorted(zip(NEIGHBOURS, range(100, 100 + len(NEIGHBOURS)))):
        wrong.append("rows next to them now %r" % neighbours)
    if wrong:
        return "; ".join(wrong)
    return "exact" if 0 == refused else "exact or refused (%d refused)" % refused


# Expressions over a parameter as pyodbc's execute binds it (a Decimal as
# SQL_NUMERIC of its own digits, a str as text), with the value they store.
EXPRESSIONS = [
    ("? * 1", D("0.00000000000000000000000000000000000003"), "3E-38"),
    ("2 * ?", D("0.00000000000000000000000000000000000003"), "6E-38"),
    ("? + 3", D("0.00000000000000000000000000000000000003"), "3.00000000000000000000000000000000000003"),
    ("? + 1", D("2.5"), "3.5"),
    ("? * 2", "2.5", "5.0"),
    ("COALESCE(NULL, ?)", D("1E-45"), "1E-45"),
]


def check_expressions(session, connection, table):
    """Writes each expression's value with an UPDATE; the outcome."""
    session.execute("TRUNCATE " + table)
    session.execute("INSERT INTO %s (k, n) VALUES (1, 1)" % table)
    cursor = connection.cursor()
    wrong = []
    for expression, value, text in EXPRESSIONS:
        error = None
        try:
            cursor.execute("UPDATE %s SET v = %s WHERE k = 1" % (table, expression), value)
        except pyodbc.Error as failure:
            error = str(failure)
        stored = list(session.execute("SELECT v FROM %s WHERE k = 1" % table))[0].v
        if error is not None or not same(stored, text):
            wrong.append("%s with %r: %s, stored %s" % (expression, value, error, stored))
    return "; ".join(wrong) if wrong else "exact"


dsn, keyspace = sys.argv[1], sys.argv[2]
cluster, session = keyspace_session(keyspace)
table = keyspace + ".decimal_parameters"
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k decimal PRIMARY KEY, v decimal, n int)" % table)
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
for way in ("execute", "executemany", "fast_executemany"):
    for name, cases in TYPES.items():
        print("%s %s: %s" % (way, name, check(session, connection, table, way, cases)))
print("execute expressions: %s" % check_expressions(session, connection, table))
connection.close()
cluster.shutdown()
print("done")
