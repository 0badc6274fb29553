"""A pyodbc application computes with decimals and integers in SQL mode
(QueryMode 0) at DecimalColumnScale default, 0 and 20; Python's exact
decimal and integer arithmetic is the oracle. Sums, differences and products
are exact where the result fits the engine's 72 digits, and 22003 naming the
operation past it; SUM of integers is exact (BIGINT, DECIMAL for BIGINT
operands); AVG keeps every fractional digit of its values; no value is
longer than the precision its column is described with. Prints one line per
case that differs ("mismatch ..."), then "checked N" and "done".

Usage: pyodbc_exact_arithmetic.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".ar_exact"
exact = decimal.Context(prec=1000, rounding=decimal.ROUND_HALF_UP)

BIG_A = "12345678901234567890123456789012345678"
BIG_B = "98765432109876543210987654321098765432"
NINES = "9" * 38
# Rows: key, group, a, b (decimals), n (bigint), i (int).
ROWS = [
    (1, 0, BIG_A, BIG_B, 9223372036854775807, 2147483647),
    (2, 0, NINES, NINES, -9223372036854775808, -2147483648),
    (3, 0, "1E-60", "3", 1, 7),
    (4, 0, "1E-30", "4E-11", 9007199254740993, 46341),
    (10, 1, "1E-30", None, 9007199254740993, 2147483647),
    (11, 1, "4E-11", None, None, 2147483647),
    (12, 2, "1E-30", None, 9223372036854775807, None),
    (13, 2, None, None, 9223372036854775807, None),
    (14, 3, "1", None, None, None),
    (15, 3, "2", None, None, None),
    (16, 3, "2", None, None, None),
    (17, 4, "1.5", None, None, None),
    (18, 4, "2.5", None, None, None),
    (19, 5, "-7.25", None, None, None),
    (20, 5, "0.000000000000000000000000000000000000000003", None, None, None),
]

cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (k int PRIMARY KEY, g int, a decimal, b decimal, n bigint, i int)" % table)
insert = session.prepare("INSERT INTO %s (k, g, a, b, n, i) VALUES (?, ?, ?, ?, ?, ?)" % table)
for k, g, a, b, n, i in ROWS:
    session.execute(insert, (k, g, None if a is None else decimal.Decimal(a),
                             None if b is None else decimal.Decimal(b), n, i))
cluster.shutdown()

by_key = {row[0]: row for row in ROWS}


def D(text):
    return decimal.Decimal(text)


def shown_digits(value):
    """Digits the driver shows for an exact value: integer digits and every fraction digit."""
    sign, digits, exponent = value.as_tuple()
    if exponent >= 0:
        return len(digits) + exponent if any(digits) else 1
    return max(len(digits), -exponent)


def fits(value):
    return shown_digits(value) <= 72


def decimal_case(expression, key, compute, operation):
    row = by_key[key]
    result = compute(D(row[2]), D(row[3]))
    return ("%s at %d" % (expression, key), "SELECT %s FROM %s WHERE k = %d" % (expression, table, key),
            result if fits(result) else "22003 " + operation)


def integer_case(expression, key, compute, operation):
    row = by_key[key]
    result = compute(row[4], row[5])
    in_range = -2 ** 63 <= result < 2 ** 63
    return ("%s at %d" % (expression, key), "SELECT %s FROM %s WHERE k = %d" % (expression, table, key),
            result if in_range else "22003")


def total(values):
    result = values[0]
    for value in values[1:]:
        result = exact.add(result, value)
    return result


def group_values(group, column):
    return [D(row[column]) if column in (2, 3) else row[column]
            for row in ROWS if row[1] == group and row[column] is not None]


def average(values, scale):
    """The mean as the driver gives it: exact where it ends within 72 digits, else rounded half away from
    zero to the finer of the result's scale and the values' own."""
    whole = total(values)
    quotient = exact.divide(whole, len(values))
    ends = exact.multiply(quotient, len(values)) == whole and fits(quotient)
    if ends:
        return quotient
    own = max(-v.as_tuple().exponent for v in values)
    places = max(scale, own)
    return exact.quantize(exact.divide(whole, len(values)), D(1).scaleb(-places))


def cases(column_scale):
    result_scale = min(max(column_scale + 11, 6), 37)
    listed = [
        decimal_case("a * b", 1, lambda a, b: exact.multiply(a, b), "*"),
        decimal_case("a * b", 2, lambda a, b: exact.multiply(a, b), "*"),
        decimal_case("a * b * a", 1, lambda a, b: exact.multiply(exact.multiply(a, b), a), "*"),
        decimal_case("a * 2", 1, lambda a, b: exact.multiply(a, 2), "*"),
        decimal_case("a * b", 4, lambda a, b: exact.multiply(a, b), "*"),
        decimal_case("a + b", 3, lambda a, b: exact.add(a, b), "+"),
        decimal_case("b - a", 3, lambda a, b: exact.subtract(b, a), "-"),
        decimal_case("a + b", 4, lambda a, b: exact.add(a, b), "+"),
        decimal_case("a + b", 1, lambda a, b: exact.add(a, b), "+"),
        decimal_case("a * b + a", 3, lambda a, b: exact.add(exact.multiply(a, b), a), "+"),
        integer_case("n + 0", 1, lambda n, i: n + 0, "+"),
        integer_case("n + 1", 1, lambda n, i: n + 1, "+"),
        integer_case("n - 1", 2, lambda n, i: n - 1, "-"),
        integer_case("i * i", 1, lambda n, i: i * i, "*"),
        integer_case("i + i", 2, lambda n, i: i + i, "+"),
        integer_case("n * i", 4, lambda n, i: n * i, "*"),
        integer_case("n * n", 4, lambda n, i: n * n, "*"),
    ]
    for group in (1, 2, 3, 4, 5):
        values = group_values(group, 2)
        listed.append(("SUM(a) of %d" % group, "SELECT SUM(a) FROM %s WHERE g = %d" % (table, group),
                       total(values)))
        listed.append(("AVG(a) of %d" % group, "SELECT AVG(a) FROM %s WHERE g = %d" % (table, group),
                       average(values, result_scale)))
    for group in (1, 2):
        listed.append(("SUM(n) of %d" % group, "SELECT SUM(n) FROM %s WHERE g = %d" % (table, group),
                       D(sum(group_values(group, 4)))))
        listed.append(("SUM(i) of %d" % group, "SELECT SUM(i) FROM %s WHERE g = %d" % (table, group),
                       sum(group_values(group, 5)) if group_values(group, 5) else None))
    listed.append(("SUM(DISTINCT n) of 2", "SELECT SUM(DISTINCT n) FROM %s WHERE g = 2" % table,
                   D(9223372036854775807)))
    listed.append(("AVG(DISTINCT a) of 3", "SELECT AVG(DISTINCT a) FROM %s WHERE g = 3" % table,
                   D("1.5")))
    return listed


checked = 0
for column_scale in (None, 0, 20):
    keys = "" if column_scale is None else "DecimalColumnScale=%d;" % column_scale
    connection = pyodbc.connect("DSN=%s;QueryMode=0;%s" % (dsn, keys), autocommit=True)
    cursor = connection.cursor()
    for name, query, expected in cases(10 if column_scale is None else column_scale):
        label = "scale %s, %s" % (column_scale, name)
        checked += 1
        try:
            cursor.execute(query)
            value = cursor.fetchone()[0]
            described = cursor.description[0]
        except pyodbc.Error as error:
            state, message = error.args[0], str(error.args[1])
            got = "22003 " + message.split(" in ")[1].split(":")[0] if "(13041)" in message else state
            if not (isinstance(expected, str) and got.startswith(expected)):
                print("mismatch %s: %s, expected %s" % (label, message, expected))
            continue
        if isinstance(expected, str) or value != expected or type(value) is not type(expected) or (
                isinstance(expected, decimal.Decimal) and value.as_tuple().exponent > expected.as_tuple().exponent):
            print("mismatch %s: %r, expected %r" % (label, value, expected))
        elif isinstance(value, decimal.Decimal) and shown_digits(value) > described[4]:
            print("mismatch %s: %r is longer than its precision %d" % (label, value, described[4]))
    connection.close()
print("checked %d" % checked)
print("done")
