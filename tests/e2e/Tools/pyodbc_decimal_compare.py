"""A pyodbc application compares decimal columns in SQL mode (QueryMode 0)
with literals, Decimal parameters, casts and IN lists of any scale or
length; Python's decimal module, comparing exact values, is the oracle. The
rows are written through the Python Cassandra driver. Each data source
setting of DecimalColumnScale (the default, 0 and 20) prints one line,
"scale S: same" or the cases that differ, then "done".

Usage: pyodbc_decimal_compare.py DSN KEYSPACE
"""
import sys
from decimal import Decimal

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
NINES = "9" * 40
ONES = "1" * 70
STORED = {
    "rd": ["1E-30", "0", "7", "7.000000000000000000000000000000000000000001", "4E-16", "0.000",
           "-" + NINES, NINES + ".5", "-" + NINES + ".5"],
    # A value longer than any common DECIMAL(38, s) holds.
    "rd70": [ONES, "0.000000000000001", "-0.000000000000001"],
    # Conditions on a clustering column are also sent to Cassandra (which
    # holds one row of the values 0 and 0.000).
    "rdc": ["1E-30", "0", "7", "7.000000000000000000000000000000000000000001", "4E-16", "-" + NINES, NINES + ".5"],
}

cluster, session = keyspace_session(keyspace)
for table, values in STORED.items():
    clustered = "rdc" == table
    session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
    session.execute("CREATE TABLE %s.%s (%s)" % (keyspace, table, "p int, dec decimal, id int, PRIMARY KEY (p, dec)"
                                                 if clustered else "id int PRIMARY KEY, dec decimal"))
    for key, value in enumerate(values, 1):
        session.execute("INSERT INTO %s.%s (id, dec%s) VALUES (%d, %s%s)"
                        % (keyspace, table, ", p" if clustered else "", key, value, ", 1" if clustered else ""))
cluster.shutdown()


def among(*texts):
    values = [Decimal(text) for text in texts]
    return lambda key, value: value in values


def not_among(*texts):
    inside = among(*texts)
    return lambda key, value: not inside(key, value)


ZERO15 = "0.000000000000000"
SEVEN15 = "7.000000000000000"
# (table, condition, parameters, exact predicate over (id, dec))
CASES = [
    ("rd", "dec = " + ZERO15, [], among("0")),
    ("rd", "dec = " + SEVEN15, [], among("7")),
    ("rd", "dec <> " + ZERO15, [], not_among("0")),
    ("rd", "dec > " + ZERO15, [], lambda k, v: v > 0),
    ("rd", "dec <= " + SEVEN15, [], lambda k, v: v <= 7),
    ("rd", "dec BETWEEN 0.0000000000000001 AND 7.0000000000000000000000000000000000000000011", [],
     lambda k, v: Decimal("1E-16") <= v <= Decimal("7.0000000000000000000000000000000000000000011")),
    ("rd", "dec NOT IN (%s, 3)" % ZERO15, [], not_among("0", "3")),
    ("rd", "dec IN (%s, 7)" % NINES, [], among(NINES, "7")),
    ("rd", "dec IN (%s, 0.5)" % NINES, [], among(NINES, "0.5")),
    ("rd", "dec IN (-%s, %s)" % (NINES, ZERO15), [], among("-" + NINES, "0")),
    ("rd", "dec = %s.5" % NINES, [], among(NINES + ".5")),
    ("rd", "dec < -%s" % ("9" * 39), [], lambda k, v: v < -Decimal("9" * 39)),
    ("rd", "dec = CAST(0 AS DECIMAL(38, 15))", [], among("0")),
    ("rd", "CASE dec WHEN %s THEN 1 WHEN %s THEN 1 ELSE 0 END = 1" % (ZERO15, SEVEN15), [], among("0", "7")),
    ("rd", "CASE dec WHEN %s THEN 1 WHEN -%s THEN 1 ELSE 0 END = 1" % (NINES, NINES), [], among(NINES, "-" + NINES)),
    ("rd", "dec = ?", [Decimal(ZERO15)], among("0")),
    ("rd", "dec >= ?", [Decimal("1E-30")], lambda k, v: v >= Decimal("1E-30")),
    ("rd", "dec NOT IN (?, ?)", [Decimal(ZERO15), Decimal(SEVEN15)], not_among("0", "7")),
    ("rd", "-%s = ANY (SELECT r.dec FROM %s.rd AS r WHERE r.id = rd.id)" % (NINES, keyspace), [],
     among("-" + NINES)),
    ("rd", "-%s IN (SELECT r.dec FROM %s.rd AS r WHERE r.id = rd.id)" % (NINES, keyspace), [], among("-" + NINES)),
    # 64 values and more travel as one list of texts.
    ("rd", "dec IN (%s)" % ", ".join([ZERO15, NINES] + [str(n) for n in range(100, 170)]), [],
     among("0", NINES)),
    ("rd", "dec NOT IN (%s)" % ", ".join([SEVEN15, "-" + NINES] + [str(n) for n in range(100, 170)]), [],
     not_among("7", "-" + NINES)),
    # An integer compared with a decimal of any scale.
    ("rd", "id = 1.000000000000000000000000000001 OR id IN (2.0000000000000000000000000000000, 3.5)", [],
     lambda k, v: k == 2),
    ("rdc", "p = 1 AND dec = " + ZERO15, [], among("0")),
    ("rdc", "p = 1 AND dec > %s AND dec <= %s" % (ZERO15, SEVEN15), [], lambda k, v: 0 < v <= 7),
    ("rdc", "p = 1 AND dec >= ?", [Decimal("1E-30")], lambda k, v: v >= Decimal("1E-30")),
    ("rdc", "p = 1 AND dec IN (%s, -%s, 7)" % (ZERO15, NINES), [], among("0", "-" + NINES, "7")),
    ("rd70", "dec = 0.000000000000001", [], among("1E-15")),
    ("rd70", "dec > -0.000000000000001", [], lambda k, v: v > Decimal("-1E-15")),
    ("rd70", "dec = " + ONES, [], among(ONES)),
    ("rd70", "dec IN (%s, 0.5)" % ONES, [], among(ONES)),
]


def outcome(cursor, table, condition, parameters, predicate):
    expected = sorted(key for key, value in enumerate(map(Decimal, STORED[table]), 1) if predicate(key, value))
    try:
        cursor.execute("SELECT id FROM %s.%s WHERE %s" % (keyspace, table, condition), *parameters)
        read = sorted(row[0] for row in cursor.fetchall())
    except pyodbc.Error as error:
        read = "error %s" % error.args[0]
    return None if read == expected else "%s %s: got %s want %s" % (table, condition[:80], read, expected)


for scale in (None, 0, 20):
    keys = "DSN=%s;QueryMode=0" % dsn
    if scale is not None:
        keys += ";DecimalColumnScale=%d" % scale
    connection = pyodbc.connect(keys, autocommit=True)
    cursor = connection.cursor()
    differences = [difference for difference in (outcome(cursor, *case) for case in CASES) if difference]
    print("scale %s: %s" % ("default" if scale is None else scale,
                            "; ".join(differences) if differences else "same"))
    connection.close()
print("done")
