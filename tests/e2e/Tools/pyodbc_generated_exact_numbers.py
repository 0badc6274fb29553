"""A pyodbc application computes in SQL mode (QueryMode 0) with the generated
exact numbers of tests/Support/TypedDataWrapper/gen_exact_numeric_cases.py:
decimals and varints of 1 to 72 digits and scales 0 to 72, with values at
and beyond 2^64, 2^128 and 2^239, in + - * /, MOD, ROUND, FLOOR, CEILING,
ABS, CASTs, comparisons, SUM, AVG, MIN, MAX, ORDER BY, GROUP BY, DISTINCT,
UNION and joins over columns and expressions. The rows are written through
the Python cassandra driver; the expected answers are the generator's, from
Python's decimal and the SQL rules it states. Prints one line per case that
differs ("mismatch ..."), then "checked N" and "done".

pyodbc 4 reads decimals as text, every digit. pyodbc 5 reads them as
SQL_C_NUMERIC at the scale described after the execution, cut toward zero
there (01S07), where the cut value has at most the 38 digits an
SQL_C_NUMERIC holds, and whole otherwise: a sum or product of decimal
columns carries more places than their DecimalColumnScale describes, and
under pyodbc 5 its answer is expected as read so.

Usage: pyodbc_generated_exact_numbers.py DSN KEYSPACE
"""
import decimal
import os
import random
import sys

import pyodbc

from tools_support import keyspace_session

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Support",
                                "TypedDataWrapper"))
import gen_exact_numeric_cases as generator  # noqa: E402

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".generated_exact"
rows = generator.sql_table(random.Random(generator.SEED))
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS " + table)
session.execute("CREATE TABLE %s (id int PRIMARY KEY, a decimal, b decimal, v varint, w varint)" % table)
insert = session.prepare("INSERT INTO %s (id, a, b, v, w) VALUES (?, ?, ?, ?, ?)" % table)
for row in rows:
    session.execute(insert, row)
cluster.shutdown()

READS_AT_DESCRIBED_SCALE = int(pyodbc.version.split(".")[0]) >= 5


def as_read(value, scale):
    """The value as the client reads it at the described scale."""
    if not READS_AT_DESCRIBED_SCALE or not isinstance(value, decimal.Decimal) or scale is None or \
            value.as_tuple().exponent >= -scale:
        return value
    cut = value.quantize(decimal.Decimal(1).scaleb(-scale), rounding=decimal.ROUND_DOWN, context=generator.EXACT)
    return cut if len(cut.as_tuple().digits) <= 38 else value


connection = pyodbc.connect("DSN=%s;QueryMode=0;" % dsn, autocommit=True)
cursor = connection.cursor()
checked = 0
for name, query, expected in generator.sql_cases(rows):
    checked += 1
    try:
        cursor.execute(query.format(t=table))
        got = [tuple(row) for row in cursor.fetchall()]
    except pyodbc.Error as error:
        if expected != error.args[0]:
            print("mismatch %s: %s, expected %s" % (name, error, expected))
        continue
    if not isinstance(expected, str):
        scales = [column[5] for column in cursor.description]
        expected = [tuple(as_read(value, scale) for value, scale in zip(row, scales)) for row in expected]
    if "ORDER BY" not in query:
        got, expected = sorted(got), sorted(expected)
    if got != expected:
        print("mismatch %s: %r, expected %r" % (name, got, expected))
        continue
    for row, wanted in zip(got, expected):
        for value, oracle in zip(row, wanted):
            # Every digit of the answer was delivered, none left as zeros.
            if isinstance(oracle, decimal.Decimal) and oracle and \
                    value.as_tuple().exponent > oracle.normalize(generator.EXACT).as_tuple().exponent:
                print("mismatch %s: %r lacks digits of %r" % (name, value, oracle))
connection.close()
print("checked %d" % checked)
print("done")
