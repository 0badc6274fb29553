"""A parameter is the value the application bound, wherever it stands: in
arithmetic beside literals, columns and other parameters, in every aggregate,
ROUND, a derived table's column, a scalar sub-query, a comparison, and on a
second execution of the same statement with a value of another scale. Each
case runs in QueryModes 0 and 2 on one cursor per mode, its executions in
order, and every answer is checked against Python's decimal (writes are read
back through CQL). pyodbc 5 reads DECIMAL at the scale described after the
execution, so a wrong description shows as a cut value there.

Prints one "<mode> <case>: <outcome>" line per case ("exact", or what
differs), then "done".

Usage: pyodbc_parameter_values.py DSN KEYSPACE
"""
import datetime
import decimal
import sys

import pyodbc

from tools_support import keyspace_session, load_table

D = decimal.Decimal
decimal.getcontext().prec = 72
# The rows of pv, the table every query reads.
ROWS = [
    # id, k, d, qty, price, vi, i
    (1, 100, D("1.5"), 10, D("2.5"), 7, 3),
    (2, 129, D("2.25"), 16, D("4.0"), 5, 4),
]
K = [row[1] for row in ROWS]
QTY = [row[3] for row in ROWS]
PRICE = [row[4] for row in ROWS]


def exact(value):
    """The number Python's decimal makes of a float: its shortest text, as the driver's rule says."""
    return D(repr(value)) if isinstance(value, float) else D(value)


def rows_of(ids):
    return ("ids", sorted(ids))


# (case, SQL with {t} for the table, [(parameters, expected, input sizes)]).
# Executions of a case run in order on the same statement.
CASES = [
    # Text declared DECIMAL(p,s) with fewer fraction digits.
    ("declared ? + 1", "SELECT ? + 1 FROM {t} WHERE id = 1",
     [(["2.5"], D("3.5"), [(pyodbc.SQL_DECIMAL, 38, 0)]),
      (["2.675"], D("3.675"), [(pyodbc.SQL_DECIMAL, 38, 2)])]),
    ("declared 10 - ?", "SELECT 10 - ? FROM {t} WHERE id = 1",
     [(["1.5"], D("8.5"), [(pyodbc.SQL_DECIMAL, 38, 0)])]),
    ("declared ? * 2", "SELECT ? * 2 FROM {t} WHERE id = 1",
     [(["0.25"], D("0.50"), [(pyodbc.SQL_DECIMAL, 38, 0)])]),
    ("declared d = ? + 1", "SELECT id FROM {t} WHERE d = ? + 1",
     [(["0.5"], rows_of([1]), [(pyodbc.SQL_DECIMAL, 38, 0)])]),
    # A second execution with a value of another scale.
    ("again ? + 1", "SELECT ? + 1 FROM {t} WHERE id = 1",
     [([D("2.5")], D("3.5"), None), ([D("2.125")], D("3.125"), None), (["0.001"], D("1.001"), None),
      ([7], D("8"), None)]),
    ("again d = ? + 1", "SELECT id FROM {t} WHERE d = ? + 1",
     [([D("0.5")], rows_of([1]), None), ([D("1.25")], rows_of([2]), None)]),
    # Aggregates over a double.
    ("SUM(?) float", "SELECT SUM(?) FROM {t}", [([2.5], D("5.0"), None)]),
    ("AVG(?) float", "SELECT AVG(?) FROM {t}", [([2.5], D("2.5"), None)]),
    ("SUM(k * ?) float", "SELECT SUM(k * ?) FROM {t}", [([0.5], sum(K) * D("0.5"), None)]),
    ("MAX(k * ?) float", "SELECT MAX(k * ?) FROM {t}", [([0.5], max(K) * D("0.5"), None)]),
    ("HAVING SUM(k * ?) float", "SELECT id FROM {t} GROUP BY id HAVING SUM(k * ?) > 100",
     [([1.0], rows_of([2]), None), ([0.5], rows_of([]), None)]),
    ("SUM(qty * ?) float", "SELECT SUM(qty * ?) FROM {t}", [([1.5], sum(QTY) * D("1.5"), None)]),
    ("MIN(qty + ?) float", "SELECT MIN(qty + ?) FROM {t}", [([0.5], min(QTY) + D("0.5"), None)]),
    ("SUM(price * ?) float", "SELECT SUM(price * ?) FROM {t}", [([1.1], sum(PRICE) * D("1.1"), None)]),
    ("AVG(price * ?) float", "SELECT AVG(price * ?) FROM {t}", [([1.1], sum(PRICE) * D("1.1") / 2, None)]),
    ("MAX(price * ?) float", "SELECT MAX(price * ?) FROM {t}", [([1.1], max(PRICE) * D("1.1"), None)]),
    # MAX and MIN of a bare parameter give the value bound.
    ("MAX(?)", "SELECT MAX(?) FROM {t}",
     [([5], 5, None), ([2.5], 2.5, None), ([D("1.25")], D("1.25"), None), (["abc"], "abc", None),
      ([datetime.date(2024, 1, 2)], datetime.date(2024, 1, 2), None)]),
    ("MIN(?)", "SELECT MIN(?) FROM {t}",
     [([-7], -7, None), ([D("0.001")], D("0.001"), None),
      ([datetime.datetime(2024, 1, 2, 3, 4, 5)], datetime.datetime(2024, 1, 2, 3, 4, 5), None)]),
    # Wrapped expressions describe the value's scale.
    ("SUM(?)", "SELECT SUM(?) FROM {t}", [(["2.25"], D("4.50"), None), ([D("1.125")], D("2.250"), None)]),
    ("ROUND(? * 1, 2)", "SELECT ROUND(? * 1, 2) FROM {t} WHERE id = 1", [(["2.345"], D("2.35"), None)]),
    ("MAX(? + 1)", "SELECT MAX(? + 1) FROM {t}", [(["0.5"], D("1.5"), None)]),
    ("scalar sub-query", "SELECT (SELECT ? + 1 FROM {t} WHERE id = 1) FROM {t} WHERE id = 2",
     [(["1.5"], D("2.5"), None)]),
    ("SUM(qty * ?)", "SELECT SUM(qty * ?) FROM {t}", [([D("0.25")], sum(QTY) * D("0.25"), None)]),
    ("SUM(price * ?)", "SELECT SUM(price * ?) FROM {t}", [([D("1.075")], sum(PRICE) * D("1.075"), None)]),
    # Functions, CAST, COALESCE and IN over a bare parameter.
    ("ABS(?)", "SELECT ABS(?) FROM {t} WHERE id = 1", [(["-2.675"], D("2.675"), None), ([-0.5], D("0.5"), None)]),
    ("ROUND(?, 2)", "SELECT ROUND(?, 2) FROM {t} WHERE id = 1", [(["2.345"], D("2.35"), None)]),
    ("CAST(? AS DECIMAL(10,2))", "SELECT CAST(? AS DECIMAL(10,2)) FROM {t} WHERE id = 1",
     [(["2.675"], D("2.68"), None), ([D("1.125")], D("1.13"), None)]),
    ("COALESCE(?, 1) float", "SELECT COALESCE(?, 1) FROM {t} WHERE id = 1", [([2.5], D("2.5"), None)]),
    ("CASE THEN ? float", "SELECT CASE WHEN id = 1 THEN ? ELSE 0 END FROM {t} WHERE id = 1",
     [([0.125], D("0.125"), None)]),
    ("? IN (1, 2.5)", "SELECT id FROM {t} WHERE ? IN (1, 2.5)",
     [([2.5], rows_of([1, 2]), None), (["2.50"], rows_of([1, 2]), None), ([2], rows_of([]), None)]),
    # A parameter selected in a derived table.
    ("derived x + 1", "SELECT x + 1 FROM (SELECT ? AS x FROM {t} WHERE id = 1) dt",
     [(["7.9"], D("8.9"), None), ([D("0.25")], D("1.25"), None)]),
    ("derived x * 2", "SELECT x * 2 FROM (SELECT ? AS x FROM {t} WHERE id = 1) dt", [(["0.5"], D("1.0"), None)]),
    ("derived x + 0 = 7", "SELECT id FROM (SELECT id, ? AS x FROM {t}) dt WHERE x + 0 = 7",
     [(["7.9"], rows_of([]), None), (["7"], rows_of([1, 2]), None)]),
    # A fraction beside a varint.
    ("? + vi", "SELECT ? + vi FROM {t} WHERE id = 1", [([D("12.5")], D("19.5"), None), (["0.25"], D("7.25"), None)]),
    # Text beside a column, negated, and tested by ANY.
    ("? * i", "SELECT ? * i FROM {t} WHERE id = 1", [(["2.5"], D("7.5"), None)]),
    ("? + i", "SELECT ? + i FROM {t} WHERE id = 1", [(["2.5"], D("5.5"), None)]),
    ("-?", "SELECT -? FROM {t} WHERE id = 1", [(["2.5"], D("-2.5"), None), ([4], D("-4"), None)]),
    ("d = ANY (SELECT ? ...)", "SELECT id FROM {t} WHERE d = ANY (SELECT ? FROM {t} WHERE id = 1)",
     [(["2.25"], rows_of([2]), None), ([D("1.5")], rows_of([1]), None)]),
]

# Writes: (case, SQL with {w}, executemany rows, {id: expected d}).
WRITES = [
    ("executemany VALUES (?, ? + 1)", "INSERT INTO {w} (id, d) VALUES (?, ? + 1)",
     [(1, D("2.5")), (2, D("2.125")), (3, D("0.001"))], {1: D("3.5"), 2: D("3.125"), 3: D("1.001")}),
    ("executemany SET d = ? + 1", "UPDATE {w} SET d = ? + 1 WHERE id = ?",
     [("2.5", 1), ("0.25", 2)], {1: D("3.5"), 2: D("1.25")}),
    ("executemany VALUES (?, ? * 2) float", "INSERT INTO {w} (id, d) VALUES (?, ? * 2)",
     [(1, 0.1), (2, 1.25)], {1: D("0.2"), 2: D("2.50")}),
    ("INSERT ... SELECT ? + price", "INSERT INTO {w} (id, d) SELECT id, ? + price FROM {t}",
     [(D("0.125"),)], {1: D("2.625"), 2: D("4.125")}),
]


def same(read, expected):
    if isinstance(expected, tuple):
        return expected == read
    if read is None:
        return False
    if isinstance(expected, (datetime.date, str)):
        return read == expected
    if isinstance(read, (str, datetime.date)):
        return False
    return exact(read) == exact(expected)


def run_case(cursor, sql, executions):
    wrong = []
    for parameters, expected, sizes in executions:
        try:
            if sizes is not None:
                cursor.setinputsizes(sizes)
            cursor.execute(sql, parameters)
            if isinstance(expected, tuple):
                read = ("ids", sorted(row[0] for row in cursor.fetchall()))
            else:
                read = cursor.fetchone()[0]
            if not same(read, expected):
                wrong.append("%r: read %r" % (parameters, read))
        except (pyodbc.Error, decimal.InvalidOperation) as error:
            # pyodbc 4 reads decimals as text: text that is no number fails in its reader.
            wrong.append("%r: %s %s" % (parameters, type(error).__name__, error))
    return wrong


def run_write(connection, session, table, sql, rows, expected):
    session.execute("TRUNCATE %s" % table)
    for identity in expected:
        session.execute("INSERT INTO %s (id, d) VALUES (%d, 0)" % (table, identity))
    try:
        connection.cursor().executemany(sql, rows)
    except pyodbc.Error as error:
        return [str(error)]
    stored = {row.id: row.d for row in session.execute("SELECT id, d FROM %s" % table)}
    return ["%d stored %s" % (identity, stored.get(identity)) for identity, value in sorted(expected.items())
            if stored.get(identity) != value]


dsn, keyspace = sys.argv[1], sys.argv[2]
table = "%s.pv" % keyspace
load_table(keyspace, "pv", "id int PRIMARY KEY, k int, d decimal, qty int, price decimal, vi varint, i int", ROWS)
cluster, session = keyspace_session(keyspace)
writes = "%s.pw" % keyspace
session.execute("DROP TABLE IF EXISTS %s" % writes)
session.execute("CREATE TABLE %s (id int PRIMARY KEY, d decimal)" % writes)
for mode in (0, 2):
    connection = pyodbc.connect("DSN=%s;QueryMode=%d" % (dsn, mode), autocommit=True)
    for name, sql, executions in CASES:
        wrong = run_case(connection.cursor(), sql.format(t=table), executions)
        print("qm%d %s: %s" % (mode, name, "; ".join(wrong) if wrong else "exact"))
    for name, sql, rows, expected in WRITES:
        wrong = run_write(connection, session, writes, sql.format(w=writes, t=table), rows, expected)
        print("qm%d %s: %s" % (mode, name, "; ".join(wrong) if wrong else "exact"))
    connection.close()
cluster.shutdown()
print("done")
