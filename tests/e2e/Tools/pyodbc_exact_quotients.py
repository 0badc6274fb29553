"""A pyodbc application divides and computes with decimals and varints of up
to 72 digits in SQL mode (QueryMode 0); the rows are written and read back
through the Python cassandra driver, and Python's exact decimal arithmetic
is the oracle. Whole quotients of 2^64 and more keep every digit, in the
select list, in conditions, in sums and in what an UPDATE writes; divisors
of any length divide whole; every 72-digit varint (the driver's own writes
among them) computes; a quotient over an expression on a varint answers as
one over the column; a quotient carries the fraction digits its column is
described with (cut toward zero there, exact where it ends, fewer where its
whole digits leave less room in 72). Prints one line per case that differs
("mismatch ..."), then "checked N" and "done".

Usage: pyodbc_exact_quotients.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".exact_quotients"
exact = decimal.Context(prec=400)
D = decimal.Decimal
LONGEST = 72
NINES = 10 ** 72 - 1
A72 = (10 ** 44 + 1) * 10 ** 27 - 1
B45 = 10 ** 44 + 1
E45 = D("1.00000000000000000000000000000000000000000001")
E44 = D("7.0000000000000000000000000000000000000000001")
# Rows: id, dc, vi, d, e, a, b, price, fx, qty.
ROWS = [
    (1, D(10 ** 20), 2 ** 64 + 1, D(1), E45, A72, B45, D("10.00"), D(3), D(3)),
    (2, D("5E+19"), 10 ** 40 + 7, D(7), E44, 3, 7, D("1"), D("7.0"), D(4)),
]


def quotient(a, b, scale):
    """Exact where the quotient ends within scale places, else cut toward zero there, at fewer places where its
    whole digits leave less room in 72."""
    value = exact.divide(D(a), D(b))
    whole = len(str(abs(int(value)))) if int(value) else 0
    quantum = D(1).scaleb(-min(scale, LONGEST - whole))
    cut = value.quantize(quantum, rounding=decimal.ROUND_DOWN, context=exact)
    return cut if cut != value else value


def described_quotient(a, b):
    """A quotient checked at the scale its column is described with, at least the 18 places of a quotient."""
    return lambda scale: quotient(a, b, scale) if scale >= 18 else "described with %d places" % scale


cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (id int PRIMARY KEY, dc decimal, vi varint, d decimal, e decimal, a varint, "
                "b varint, price decimal, fx decimal, qty decimal)" % table)
insert = session.prepare("INSERT INTO %s (id, dc, vi, d, e, a, b, price, fx, qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                         % table)
for row in ROWS:
    session.execute(insert, row)

by_id = {row[0]: row for row in ROWS}
one, two = by_id[1], by_id[2]
# (name, query, expected rows); a callable expected takes the first column's described scale.
CASES = [
    ("dc / 1, dc / 2", "SELECT dc / 1, dc / 2 FROM %s WHERE id = 1" % table, [(D(10 ** 20), D(5 * 10 ** 19))]),
    ("vi / 1", "SELECT vi / 1 FROM %s WHERE id = 1" % table, [(D(2 ** 64 + 1),)]),
    ("vi / 1 in a condition", "SELECT id FROM %s WHERE vi / 1 = 18446744073709551617" % table, [(1,)]),
    ("dc / 1 in a condition", "SELECT id FROM %s WHERE dc / 1 = 100000000000000000000" % table, [(1,)]),
    ("SUM(dc / 1)", "SELECT SUM(dc / 1) FROM %s" % table, [(D(10 ** 20) + D(5 * 10 ** 19),)]),
    ("d / e < 1", "SELECT id FROM %s WHERE d / e < 1" % table, [(1,), (2,)]),
    # Literals carry their own scale: the quotient has DECIMAL(72,37)'s places.
    ("CAST of 1 / e", "SELECT CAST(1 / %s AS VARCHAR(100)) FROM %s WHERE id = 1" % (E45, table),
     [(quotient(1, E45, 37),)]),
    ("a / b of 72 and 45 digits", "SELECT a / b FROM %s WHERE id = 1" % table, [(quotient(A72, B45, 18),)]),
    ("d / e", "SELECT d / e FROM %s WHERE id = 2" % table, described_quotient(two[3], two[4])),
    ("vi / 6", "SELECT vi / 6 FROM %s WHERE id = 2" % table, described_quotient(two[2], 6)),
    ("(vi + 0) / 6", "SELECT (vi + 0) / 6 FROM %s WHERE id = 2" % table, described_quotient(two[2], 6)),
    ("(vi - a) / 3", "SELECT (vi - a) / 3 FROM %s WHERE id = 2" % table, described_quotient(two[2] - two[5], 3)),
    ("(vi * 1) / 6", "SELECT (vi * 1) / 6 FROM %s WHERE id = 2" % table, described_quotient(two[2], 6)),
    ("price / fx", "SELECT price / fx FROM %s WHERE id = 1" % table, described_quotient(one[7], one[8])),
    ("d / 3", "SELECT d / 3 FROM %s WHERE id = 2" % table, described_quotient(two[3], 3)),
    ("SUM(price) / SUM(qty)", "SELECT SUM(price) / SUM(qty) FROM %s" % table,
     described_quotient(one[7] + two[7], one[9] + two[9])),
]
# 72 nines written by the driver itself, and their negation.
WRITES = ["INSERT INTO %s (id, vi) VALUES (80, %d)" % (table, NINES),
          "INSERT INTO %s (id, vi) VALUES (81, -%d)" % (table, NINES)]
CASES += [
    ("vi > 0 with 72 nines", "SELECT id FROM %s WHERE vi > 0" % table, [(1,), (2,), (80,)]),
    ("COUNT(*) with 72 nines", "SELECT COUNT(*) FROM %s WHERE vi > 0" % table, [(3,)]),
    ("SUM(vi) with 72 nines", "SELECT SUM(vi) FROM %s WHERE id IN (1, 80, 81)" % table, [(D(2 ** 64 + 1),)]),
    ("MAX(vi), MIN(vi)", "SELECT MAX(vi), MIN(vi) FROM %s" % table, [(D(NINES), D(-NINES))]),
    ("vi + 0, -vi, ABS(vi)", "SELECT vi + 0, -vi, ABS(vi) FROM %s WHERE id = 81" % table,
     [(D(-NINES), D(NINES), D(NINES))]),
    ("ORDER BY vi", "SELECT id FROM %s WHERE vi IS NOT NULL ORDER BY vi" % table, [(81,), (1,), (2,), (80,)]),
    ("vi / 3 of 72 nines", "SELECT vi / 3 FROM %s WHERE id = 80" % table, described_quotient(NINES, 3)),
]

connection = pyodbc.connect("DSN=%s;QueryMode=0;" % dsn, autocommit=True)
cursor = connection.cursor()
for statement in WRITES:
    cursor.execute(statement)
checked = 0
for name, query, expected in CASES:
    checked += 1
    try:
        cursor.execute(query)
        # Text of a number is read as the number.
        rows = [tuple(D(value) if isinstance(value, str) else value for value in row) for row in cursor.fetchall()]
        scale = cursor.description[0][5]
    except pyodbc.Error as error:
        print("mismatch %s: %s" % (name, error))
        continue
    if callable(expected):
        expected = [(expected(scale),)]
    ordered = "ORDER BY" in query
    if (rows if ordered else sorted(rows)) != (expected if ordered else sorted(expected)):
        print("mismatch %s: %r, expected %r" % (name, rows, expected))
        continue
    for got, wanted in zip(rows, expected):
        for value, oracle in zip(got, wanted):
            # Every digit the oracle has was delivered, none padded in.
            if isinstance(oracle, decimal.Decimal) and value.as_tuple().exponent > oracle.as_tuple().exponent:
                print("mismatch %s: %r lacks digits of %r" % (name, value, oracle))

# An UPDATE writes the whole quotient.
checked += 1
cursor.execute("UPDATE %s SET dc = dc / 2 WHERE id = 2" % table)
written = session.execute("SELECT dc FROM %s WHERE id = 2" % table).one()[0]
if written != D("2.5E+19"):
    print("mismatch UPDATE dc / 2: %r written, expected 2.5E+19" % written)
connection.close()
cluster.shutdown()
print("checked %d" % checked)
print("done")
