"""A pyodbc application divides varints of up to 72 digits in SQL mode
(QueryMode 0); the rows are written in CQL mode (QueryMode 1) and Python's
exact decimal arithmetic is the oracle. A quotient of varints and integers
or decimals is exact where it ends, else cut toward zero at the fraction
digits its column is described with (18 for a varint and an integer, 37
beside a decimal), or at fewer where its whole digits leave less room in 72;
each value fits the precision its column is described with. Prints one line per case
that differs ("mismatch ..."), then "checked N" and "done".

Usage: pyodbc_varint_quotients.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".varint_quotients"
exact = decimal.Context(prec=1000)
D = decimal.Decimal
QUOTIENT_SCALE = 18
DECIMAL_QUOTIENT_SCALE = 37
LONGEST = 72

V39 = 123456789012345678901234567890123456789
V72 = int("1234567890" * 7 + "12")
# Rows: key, v.
ROWS = [(1, V39), (2, V72), (3, -V72), (4, 10 ** 40), (5, 7)]


def shown_digits(value):
    sign, digits, exponent = value.as_tuple()
    if exponent >= 0:
        return len(digits) + exponent if any(digits) else 1
    return max(len(digits), -exponent)


def quotient(a, b, scale=QUOTIENT_SCALE):
    """Exact where the quotient ends within its places, else cut toward zero there: scale fraction digits,
    fewer where the whole digits leave less room in 72."""
    value = exact.divide(D(a), D(b))
    whole = len(str(abs(int(value)))) if int(value) else 0
    if whole > LONGEST:
        return "22003"
    quantum = D(1).scaleb(-min(scale, LONGEST - whole))
    cut_value = value.quantize(quantum, rounding=decimal.ROUND_DOWN, context=exact)
    if cut_value != value:
        return cut_value
    # Exact: its digits without trailing zeros, a whole number as an integer.
    return value.quantize(D(1), context=exact) if value == int(value) else value.normalize(exact)


CASES = []
for key, v in ROWS:
    for divisor in ("2", "1", "-1", "3", "-7", "2.0", "1.5", "0.001"):
        # An integer divisor makes an integer quotient; a decimal one, a
        # quotient of DECIMAL(72,37).
        scale = QUOTIENT_SCALE if "." not in divisor else DECIMAL_QUOTIENT_SCALE
        CASES.append(("v / %s at %d" % (divisor, key), "SELECT v / %s FROM %s WHERE k = %d" % (divisor, table, key),
                      quotient(v, divisor, scale)))
    CASES.append(("v / v at %d" % key, "SELECT v / v FROM %s WHERE k = %d" % (table, key), D(1)))
    CASES.append(("v / CAST(7 AS INTEGER) at %d" % key,
                  "SELECT v / CAST(7 AS INTEGER) FROM %s WHERE k = %d" % (table, key), quotient(v, 7)))
    CASES.append(("v / 0 at %d" % key, "SELECT v / 0 FROM %s WHERE k = %d" % (table, key), "22012"))
# A literal past BIGINT is a decimal.
CASES.append(("V39 / v at 4", "SELECT %d / v FROM %s WHERE k = 4" % (V39, table),
              quotient(V39, 10 ** 40, DECIMAL_QUOTIENT_SCALE)))
CASES.append(("1 / v at 5", "SELECT 1 / v FROM %s WHERE k = 5" % table, quotient(1, 7)))
CASES.append(("AVG(v) / 2", "SELECT AVG(v) / 2 FROM %s WHERE k IN (1, 4)" % table,
              exact.divide(exact.divide(D(V39 + 10 ** 40), 2), 2)))

cql = pyodbc.connect("DSN=%s;QueryMode=1;" % dsn, autocommit=True)
cql.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
            "{'class': 'SimpleStrategy', 'replication_factor': 1}" % keyspace)
cql.execute("DROP TABLE IF EXISTS " + table)
cql.execute("CREATE TABLE %s (k int PRIMARY KEY, v varint)" % table)
for key, v in ROWS:
    cql.execute("INSERT INTO %s (k, v) VALUES (%d, %d)" % (table, key, v))
cql.close()

connection = pyodbc.connect("DSN=%s;QueryMode=0;" % dsn, autocommit=True)
cursor = connection.cursor()
checked = 0
for name, query, expected in CASES:
    checked += 1
    try:
        cursor.execute(query)
        value = cursor.fetchone()[0]
        described = cursor.description[0]
    except pyodbc.Error as error:
        if not (isinstance(expected, str) and error.args[0] == expected):
            print("mismatch %s: %s, expected %s" % (name, error, expected))
        continue
    if isinstance(expected, str) or not isinstance(value, decimal.Decimal) or value != expected or \
            value.as_tuple().exponent < expected.as_tuple().exponent:
        print("mismatch %s: %r, expected %r" % (name, value, expected))
    elif expected.as_tuple().exponent < -described[5]:
        print("mismatch %s: %r has more places than its scale %d" % (name, value, described[5]))
    elif shown_digits(value) > described[4]:
        print("mismatch %s: %r is longer than its precision %d" % (name, value, described[4]))
connection.close()
print("checked %d" % checked)
print("done")
