"""A pyodbc application computes in SQL mode (QueryMode 0) with exact
literals longer than 38 digits and with quotients and averages of integers;
Python's exact decimal arithmetic is the oracle (SQLite divides integers by
truncation, so it is none here). A long literal is exact inside expressions
up to the engine's 72 digits, and a result past them is 22003 naming the
operation; an integer quotient is exact where it ends within 18 fraction
digits, else cut toward zero there; AVG of integers is exact where it ends
within 38 digits, else rounded half away from zero to 18 fraction digits. Each value is compared with its digits and must
fit the precision its column is described with. INSERT ... SELECT writes the
exact values, read back through CQL (a read of the table and a lookup by the
key), and WHERE finds rows by the exact values. Prints one line per case
that differs ("mismatch ..."), then "checked N" and "done".

Usage: pyodbc_exact_operands.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".exact_operands"
written = keyspace + ".exact_operands_written"
exact = decimal.Context(prec=1000)
D = decimal.Decimal

X = "123456789012345678901234567890123456789012"  # 42 digits
MIXED = "12345678901234567890.12345678901234567890"
NINES72 = "9" * 72
QUOTIENT_SCALE = 18


def tiny(fraction_digits):
    """0.000...0001 with the given number of fraction digits."""
    return "0." + "0" * (fraction_digits - 1) + "1"


# Rows: key, group, i (int), bi (bigint), d (decimal).
ROWS = [
    (1, 0, 7, 2 ** 62, exact.add(D(X), 1)),
    (2, 1, -7, 2 ** 63 - 1, None),
    (3, 1, 1, 2 ** 63 - 2, None),
    (4, 2, 2, 9007199254740993, None),
    (5, 2, 2, 9007199254740993, None),
    (6, 3, 1, -9223372036854775808, None),
    (7, 3, 2, -9223372036854775807, None),
    (8, 3, 2, None, None),
]
by_key = {row[0]: row for row in ROWS}


def shown_digits(value):
    sign, digits, exponent = value.as_tuple()
    if exponent >= 0:
        return len(digits) + exponent if any(digits) else 1
    return max(len(digits), -exponent)


def cut(value, places=QUOTIENT_SCALE):
    """An integer quotient as the engine gives it: exact where it ends within the places, else cut toward
    zero there."""
    quantum = D(1).scaleb(-places)
    cut_value = value.quantize(quantum, rounding=decimal.ROUND_DOWN, context=exact)
    return value if cut_value == value else cut_value


def quotient(a, b):
    return cut(exact.divide(D(a), D(b)))


def average(values):
    """AVG of integers: exact where it ends within its 38 digits, else rounded half away from zero to 18
    fraction digits."""
    mean = exact.divide(D(sum(values)), len(values))
    if shown_digits(mean) <= 38:
        return mean
    quantum = D(1).scaleb(-QUOTIENT_SCALE)
    return mean.quantize(quantum, rounding=decimal.ROUND_HALF_UP, context=exact)


def at_key(expression, key=1):
    return "SELECT %s FROM %s WHERE k = %d" % (expression, table, key)


def group_values(group, column):
    return [row[column] for row in ROWS if row[1] == group and row[column] is not None]


# (name, query, expected: a Decimal, an int, or "STATE[ operation]").
CASES = [
    ("X", "SELECT %s FROM %s WHERE k = 1" % (X, table), D(X)),
    ("-X", at_key("-" + X), D("-" + X)),
    ("X - (X-1)", at_key("%s - (%s-1)" % (X, X)), D(1)),
    ("X + 1", at_key(X + " + 1"), exact.add(D(X), 1)),
    ("X * 1", at_key(X + " * 1"), D(X)),
    ("ABS(-X)", at_key("ABS(-%s)" % X), D(X)),
    ("X + i", at_key(X + " + i"), exact.add(D(X), 7)),
    ("i + X", at_key("i + " + X), exact.add(D(X), 7)),
    ("X + bi", at_key(X + " + bi"), exact.add(D(X), 2 ** 62)),
    ("X + 0.5", at_key(X + " + 0.5"), exact.add(D(X), D("0.5"))),
    ("X * 1.5", at_key(X + " * 1.5"), exact.multiply(D(X), D("1.5"))),
    ("X / 2", at_key(X + " / 2"), cut(exact.divide(D(X), 2))),
    ("d - X", at_key("d - " + X), D(1)),
    ("mixed + 1", at_key(MIXED + " + 1"), exact.add(D(MIXED), 1)),
    ("tiny 39 + 1", at_key(tiny(39) + " + 1"), exact.add(D(tiny(39)), 1)),
    ("tiny 45 + 1", at_key(tiny(45) + " + 1"), exact.add(D(tiny(45)), 1)),
    ("tiny 60 + 1", at_key(tiny(60) + " + 1"), exact.add(D(tiny(60)), 1)),
    ("tiny 60 * i", at_key(tiny(60) + " * i"), exact.multiply(D(tiny(60)), 7)),
    ("nines72 - 1", at_key(NINES72 + " - 1"), exact.subtract(D(NINES72), 1)),
    ("nines72 + 1", at_key(NINES72 + " + 1"), "22003 +"),
    ("X * X", at_key(X + " * " + X), "22003 *"),
    ("tiny 60 + X", at_key(tiny(60) + " + " + X), "22003 +"),
    ("tiny 80", at_key(tiny(80)), D(tiny(80))),
    ("tiny 80 + 1", at_key(tiny(80) + " + 1"), "22003 +"),
    ("tiny 80 * 10", at_key(tiny(80) + " * 10"), "22003 *"),
    # Integer quotients.
    ("CAST(...993 AS BIGINT) / 1", at_key("CAST(9007199254740993 AS BIGINT) / 1"), D(9007199254740993)),
    ("bi / 1", at_key("bi / 1", 2), D(2 ** 63 - 1)),
    ("bi / -1", at_key("bi / -1", 7), D(9223372036854775807)),
    ("bi / -1 at -2^63", at_key("bi / -1", 6), D(2 ** 63)),
    ("bi / 3", at_key("bi / 3", 2), quotient(2 ** 63 - 1, 3)),
    ("bi / bi", at_key("bi / bi", 2), D(1)),
    ("5 / 2", at_key("5 / 2"), D("2.5")),
    ("-5 / 2", at_key("-5 / 2"), D("-2.5")),
    ("1 / 3", at_key("1 / 3"), quotient(1, 3)),
    ("2 / 3", at_key("2 / 3"), quotient(2, 3)),
    ("i / 2", at_key("i / 2"), D("3.5")),
    ("i / -8", at_key("i / -8"), D("-0.875")),
    ("1 / 1024", at_key("1 / 1024"), quotient(1, 1024)),
    ("i / 3 * 3", at_key("i / 3 * 3"), exact.multiply(quotient(7, 3), 3)),
    ("1 / 0", at_key("1 / 0"), "22012"),
    ("i / 0", at_key("i / 0"), "22012"),
    ("(bi + 1) / 1 = bi", "SELECT COUNT(*) FROM %s WHERE k = 1 AND (bi + 1) / 1 = bi" % table, 0),
    ("bi / 1 = bi", "SELECT COUNT(*) FROM %s WHERE k = 1 AND bi / 1 = bi" % table, 1),
    ("d = X + 1", "SELECT k FROM %s WHERE d = %s + 1" % (table, X), 1),
    ("d - 1 = X", "SELECT k FROM %s WHERE d - 1 = %s" % (table, X), 1),
    ("d = X", "SELECT COUNT(*) FROM %s WHERE k = 1 AND d = %s" % (table, X), 0),
]
for group in (1, 2, 3):
    for column, name in ((2, "i"), (3, "bi")):
        CASES.append(("AVG(%s) of %d" % (name, group),
                      "SELECT AVG(%s) FROM %s WHERE g = %d" % (name, table, group),
                      average(group_values(group, column))))
CASES.append(("AVG(DISTINCT bi) of 2", "SELECT AVG(DISTINCT bi) FROM %s WHERE g = 2" % table,
              D(9007199254740993)))
CASES.append(("AVG(i) of none", "SELECT AVG(i) FROM %s WHERE g = 9" % table, None))


def same(value, expected):
    """Equal with the same digits (no padding past the expected exponent)."""
    if expected is None or isinstance(expected, int):
        return value == expected and (value is None or isinstance(value, int))
    return (isinstance(value, decimal.Decimal) and value == expected and
            value.as_tuple().exponent >= expected.as_tuple().exponent)


cluster, session = keyspace_session(keyspace)
for name in (table, written):
    session.execute("DROP TABLE IF EXISTS " + name)
session.execute("CREATE TABLE %s (k int PRIMARY KEY, g int, i int, bi bigint, d decimal)" % table)
session.execute("CREATE TABLE %s (k int PRIMARY KEY, d decimal)" % written)
insert = session.prepare("INSERT INTO %s (k, g, i, bi, d) VALUES (?, ?, ?, ?, ?)" % table)
for row in ROWS:
    session.execute(insert, row)

connection = pyodbc.connect("DSN=%s;QueryMode=0;" % dsn, autocommit=True)
cursor = connection.cursor()
checked = 0
for name, query, expected in CASES:
    checked += 1
    try:
        cursor.execute(query)
        row = cursor.fetchone()
        value = None if row is None else row[0]
        described = cursor.description[0]
    except pyodbc.Error as error:
        state, message = error.args[0], str(error.args[1])
        got = state
        if "(13041)" in message:
            got = "22003 " + message.split(" in ")[1].split(":")[0]
        if not (isinstance(expected, str) and got.startswith(expected)):
            print("mismatch %s: %s, expected %s" % (name, message, expected))
        continue
    if isinstance(expected, str) or not same(value, expected):
        print("mismatch %s: %r, expected %r" % (name, value, expected))
    elif isinstance(value, decimal.Decimal) and shown_digits(value) > described[4]:
        print("mismatch %s: %r is longer than its precision %d" % (name, value, described[4]))
    elif isinstance(value, decimal.Decimal) and -value.as_tuple().exponent > max(described[5], 0) and \
            described[4] <= 38:
        print("mismatch %s: %r has more fraction digits than its scale %d" % (name, value, described[5]))

# Writes: (key, expression over the row at key 1 or 2, expected stored value).
WRITES = [
    (101, "%s - (%s-1)" % (X, X), D(1)),
    (102, X + " + 1", exact.add(D(X), 1)),
    (103, X + " + i", exact.add(D(X), 7)),
    (104, tiny(60) + " + 1", exact.add(D(tiny(60)), 1)),
    (105, "CAST(9007199254740993 AS BIGINT) / 1", D(9007199254740993)),
    (106, "bi / 3", quotient(2 ** 62, 3)),
    (107, "i / 2", D("3.5")),
]
for key, expression, expected in WRITES:
    checked += 1
    statement = "INSERT INTO %s (k, d) SELECT %d, %s FROM %s WHERE k = 1" % (written, key, expression, table)
    try:
        cursor.execute(statement)
    except pyodbc.Error as error:
        print("mismatch write %d (%s): %s" % (key, expression, error))
connection.close()

stored = {row.k: row.d for row in session.execute("SELECT k, d FROM " + written)}
lookup = session.prepare("SELECT d FROM %s WHERE k = ?" % written)
for key, expression, expected in WRITES:
    found = list(session.execute(lookup, (key,)))
    looked_up = found[0].d if found else None
    if not same(stored.get(key), expected) or not same(looked_up, expected):
        print("mismatch write %d (%s): stored %r, looked up %r, expected %r" %
              (key, expression, stored.get(key), looked_up, expected))
cluster.shutdown()
print("checked %d" % checked)
print("done")
