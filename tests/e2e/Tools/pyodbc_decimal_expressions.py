"""Expressions over a decimal parameter read back whole in SQL mode
(QueryMode 0): pyodbc 5 reads DECIMAL and NUMERIC columns as SQL_C_NUMERIC
at the scale SQLDescribeCol gives after the execution, pyodbc 4 as text, so
each column's description must hold every digit of the value delivered.
Each expression runs with the parameter as str and as Decimal, through the
cursor and through pandas' read_sql, against Python's decimal arithmetic.

Prints one "<expression>: <outcome>" line per expression ("exact", or what
differs), then "done".

Usage: pyodbc_decimal_expressions.py DSN KEYSPACE
"""
import decimal
import sys
import warnings

import pandas
import pyodbc

from tools_support import load_table

D = decimal.Decimal
decimal.getcontext().prec = 72
# (expression, parameter text, expected value); the row holds v = 2.5. The
# same statement again with another scale is described anew.
CASES = [
    ("? + 1", "1.5", D("2.5")),
    ("? + 1", "0.001", D("1.001")),
    ("? + 1", "7", D("8")),
    ("1 + ?", "0.125", D("1.125")),
    ("10 - ?", "0.01", D("9.99")),
    ("? - 1", "-0.001", D("-1.001")),
    ("COALESCE(?, 1)", "1.5", D("1.5")),
    ("COALESCE(?, 1) + 1", "0.25", D("1.25")),
    ("NULLIF(?, 0)", "2.25", D("2.25")),
    ("CASE WHEN id = 1 THEN ? ELSE 1 END", "1.05", D("1.05")),
    ("? * 2", "1.5", D("3.0")),
    ("v * ?", "1.25", D("3.125")),
    ("? / 4", "1.5", D("0.375")),
    ("? + v", "0.0001", D("2.5001")),
]


def outcome(read, expected):
    if read is None or D(read) != expected:
        return "read %r" % (read,)
    return None


dsn, keyspace = sys.argv[1], sys.argv[2]
load_table(keyspace, "dc", "id int PRIMARY KEY, v decimal", [(1, D("2.5"))])
connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
for expression, text, expected in CASES:
    wrong = []
    sql = "SELECT %s AS r FROM %s.dc WHERE id = 1" % (expression, keyspace)
    for value in (text, D(text)):
        try:
            read = cursor.execute(sql, value).fetchone()[0]
            problem = outcome(read, expected)
            if problem:
                wrong.append("%r: %s" % (value, problem))
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # pandas prefers SQLAlchemy
                frame = pandas.read_sql(sql, connection, params=[value], coerce_float=False)
            problem = outcome(frame["r"][0], expected)
            if problem:
                wrong.append("read_sql %r: %s" % (value, problem))
        except pyodbc.Error as error:
            wrong.append("%r: %s" % (value, error))
    print("%s: %s" % (expression, "; ".join(wrong) if wrong else "exact"))
# One statement executed again with values of other types: each execution is
# described by its own value (a double or text has no scale, whatever an
# earlier Decimal declared), and every digit delivered fits that description.
for expression in ("?", "ABS(MAX(?))"):
    wrong = []
    sql = "SELECT %s AS r FROM %s.dc" % (expression, keyspace)
    statement = connection.cursor()
    for value in (D("2.675"), 1.25, "0.5", D("12.5"), 7):
        read = statement.execute(sql, value).fetchone()[0]
        scale = statement.description[0][5] or 0
        places = max(-D(read).as_tuple().exponent, 0) if isinstance(read, D) else 0
        if isinstance(value, float) or isinstance(value, int) or isinstance(read, str):
            if 0 != scale:
                wrong.append("%r described with scale %d" % (value, scale))
        elif scale < places:
            wrong.append("%r read %r at scale %d" % (value, read, scale))
        if D(read) != D(str(value)):
            wrong.append("%r read %r" % (value, read))
    print("again %s: %s" % (expression, "; ".join(wrong) if wrong else "exact"))
connection.close()
print("done")
