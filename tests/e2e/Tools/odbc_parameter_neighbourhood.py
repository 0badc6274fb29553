"""Parameters one step beside the matrix's shapes, against Python's decimal.

Shapes the generated matrix (pyodbc_parameter_matrix.py) does not cover,
each case checked against a value computed from the operands alone with
Python's decimal, or against what Cassandra holds (read back through CQL):
- parameters as the arguments of scalar functions (ABS, ROUND, MOD, POWER,
  FLOOR, CEILING, SIGN, TRUNCATE, and the integer lengths and positions of
  LEFT and SUBSTRING), bound by pyodbc as str, Decimal, int and float;
- text compared with time, timestamp and date columns, at up to nine
  fraction digits;
- raw ODBC C types through ctypes against libodbc (SQL_C_TINYINT, _STINYINT,
  _UTINYINT, _BIT, _SBIGINT, _FLOAT, SQL_C_NUMERIC with the scale set on the
  application descriptor as pyodbc 5 sets it, SQL_C_CHAR), declared as their
  own SQL type and as SQLDescribeParam describes the parameter, stored into
  integer, varint, decimal and double columns and computed with, where the
  warnings are seen: a value that lost fraction digits posts 01S07 at
  SQLExecute (the call whose value lost them), and the fetch posts none;
- the same prepared statement executed again with a value of another scale
  or another C type.

The oracle's rules (none taken from the driver): a parameter is the value
bound (a float or SQL_C_FLOAT the exact value of its binary); exact operands
give exact results; ROUND rounds half away from zero, TRUNCATE, FLOOR and
CEILING as their names say, MOD's sign is the dividend's; a double among the
operands (POWER, a float) makes the result approximate (within a few units
in the last place). A value for an integer column or an integer argument is
cut toward zero, 22003 beyond the type's range. A time compares by its
value: '12:34:56.1' equals 12:34:56.100000000.

Prints one line per failing case ("FAIL name: detail"), then
"cases: N, failing: M" and "done".

Usage: odbc_parameter_neighbourhood.py DSN KEYSPACE [--case RE] [--open] [--list]
(--open adds the cases of faults not fixed yet.)
"""
import argparse
import ctypes
import datetime
import decimal
import math
import re
import struct
import sys
import time

import pyodbc

from pyodbc_parameter_matrix import RawCursor
from tools_support import keyspace_session

D = decimal.Decimal
decimal.getcontext().prec = 100
EXACT = decimal.Context(prec=400)

# nb's rows: (id, i, b, vi, d, f, t, tm, ts, dt)
ROWS = [
    (1, 7, 2 ** 60, 10 ** 40 + 1, D("1.5"), 1.5, "abcdef", "12:34:56.123456789", "2024-01-02 03:04:05.678",
     "2024-01-02"),
    (2, -3, -7, 12, D("-2.25"), -0.5, "xy", "00:00:01", "1999-12-31 23:59:59.999", "1999-12-31"),
]
COLUMNS = "id int PRIMARY KEY, i int, b bigint, vi varint, d decimal, f double, t text, tm time, ts timestamp, dt date"
NAMES = ["id", "i", "b", "vi", "d", "f", "t", "tm", "ts", "dt"]
ROW = {row[0]: dict(zip(NAMES, row)) for row in ROWS}
RANGES = {"i": 2 ** 31, "b": 2 ** 63, "vi": 10 ** 72}


def cut(value):
    return value.to_integral_value(rounding=decimal.ROUND_DOWN)


def round_half_away(value, places):
    return value.quantize(D(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP, context=EXACT)


def truncate(value, places):
    return value.quantize(D(1).scaleb(-places), rounding=decimal.ROUND_DOWN, context=EXACT)


def sign(value):
    return D((value > 0) - (value < 0))


def mod(a, b):
    return EXACT.remainder(a, b)  # the sign of the dividend


def number(read):
    if read is None or isinstance(read, bool):
        return None if read is None else D(int(read))
    try:
        return D(str(read).strip()) if isinstance(read, str) else D(read)
    except decimal.InvalidOperation:
        return None


def close(read, expected, approximate):
    if read == expected:
        return True
    return approximate and abs(read - expected) <= 4 * D(math.ulp(float(expected)))


def binary32(value):
    return D(struct.unpack("f", struct.pack("f", value))[0])


def shortest32(value):
    """The shortest decimal that reads back as the binary32 value."""
    for digits in range(1, 10):
        text = "%.*g" % (digits, float(value))
        if binary32(float(text)) == value:
            return D(text)
    return value


class Results:
    def __init__(self):
        self.cases, self.failing = 0, []

    def check(self, name, fault):
        self.cases += 1
        if fault:
            self.failing.append("FAIL %s: %s" % (name, fault))


# ---------------------------------------------------------------- pyodbc cases
def function_cases():
    """(name, sql expression, oracle(p, column) -> the value or None (not checked), approximate); column(name)
    reads row 1's column as the oracle computes with it."""
    cases = []
    for expression, oracle in [
        ("ABS(?)", lambda p: abs(p)),
        ("ROUND(?, 1)", lambda p: round_half_away(p, 1)),
        ("ROUND(?, 0)", lambda p: round_half_away(p, 0)),
        ("FLOOR(?)", lambda p: p.to_integral_value(rounding=decimal.ROUND_FLOOR)),
        ("CEILING(?)", lambda p: p.to_integral_value(rounding=decimal.ROUND_CEILING)),
        ("SIGN(?)", sign),
        ("TRUNCATE(?, 1)", lambda p: truncate(p, 1)),
        ("MOD(?, 3)", lambda p: mod(p, D(3))),
        ("MOD(d, ?)", lambda p, column: mod(column("d"), p) if p != 0 else None),
        ("MOD(vi, ?)", lambda p, column: mod(column("vi"), p) if p != 0 else None),
        ("MOD(?, ?)", lambda p: mod(p, D("0.75"))),
        ("ABS(?) + 1", lambda p: abs(p) + 1),
        ("ROUND(?, 2) * 2", lambda p: round_half_away(p, 2) * 2),
    ]:
        cases.append((expression, expression, oracle, False))
    cases.append(("POWER(?, 2)", "POWER(?, 2)", lambda p: p * p, True))
    return [(name, expression, oracle if oracle.__code__.co_argcount == 2 else
             (lambda p, column, oracle=oracle: oracle(p)), approximate) for name, expression, oracle, approximate
            in cases]


def readings(value, inexact):
    """The ways the oracle reads a bound value and row 1's columns: exactly; for a float, each operand also as
    its binary64 value or the shortest decimal that reads back as it (the decimal form of a double that
    arithmetic beside exact numbers takes)."""
    exact = lambda name: D(ROW[1][name])
    if not inexact:
        return [(value, exact)]
    double = lambda name: D(float(ROW[1][name]))
    shortest = lambda name: D(repr(float(ROW[1][name])))
    return [(p, column) for p in (value, D(repr(float(value)))) for column in (exact, double, shortest)]


FUNCTION_VALUES = ["7.5", "-7.25", "123456789012345678901234567.5", "0.001", "-3", "2", "0"]


def function_bindings():
    """(name, make(text) -> object or None to skip, approximate)."""
    return [
        ("str", lambda text: text, False),
        ("Decimal", D, False),
        ("int", lambda text: int(D(text)) if cut(D(text)) == D(text) and abs(D(text)) < 2 ** 63 else None, False),
        ("float", lambda text: float(text) if len(text) < 10 else None, True),
    ]


def run_functions(connection, results, keyspace, pattern):
    table = keyspace + ".nb"
    for name, expression, oracle, approximate in function_cases():
        for binding, make, inexact in function_bindings():
            sql = "SELECT %s AS r FROM %s WHERE id = 1" % (expression, table)
            again = connection.cursor()  # one statement, every value in turn: executions again
            for text in FUNCTION_VALUES:
                case = "%s | %s %s" % (name, binding, text)
                if not re.search(pattern, case):
                    continue
                obj = make(text)
                if obj is None:
                    continue
                value = D(obj) if not isinstance(obj, str) else D(text)
                expectations = [oracle(p, column) for p, column in readings(value, inexact)]
                expected = expectations[0]
                second = [make("0.75")] if expression.count("?") == 2 else []
                if second and second[0] is None:
                    continue
                if expected is None:
                    continue
                for cursor, kind in ((connection.cursor(), "first"), (again, "again")):
                    try:
                        cursor.execute(sql, [obj] + second)
                        read = cursor.fetchone()[0]
                    except (pyodbc.Error, decimal.DecimalException, ValueError) as error:
                        results.check("%s %s" % (case, kind), "error %s" % str(error)[:200])
                        continue
                    got = number(read)
                    fault = None if got is not None and any(
                        close(got, option, approximate or inexact) for option in expectations if option is not None) \
                        else "read %r, expected %s" % (read, expected)
                    results.check("%s %s" % (case, kind), fault)


def integer_argument_cases(connection, results, keyspace, pattern):
    """LEFT and SUBSTRING take integer lengths and positions: a whole value bound as str, int or Decimal."""
    table = keyspace + ".nb"
    text = ROW[1]["t"]
    for name, sql, oracle in [
        ("LEFT(t, ?)", "SELECT LEFT(t, ?) AS r FROM %s WHERE id = 1" % table, lambda n: text[:n]),
        ("SUBSTRING(t, ?, 2)", "SELECT SUBSTRING(t, ?, 2) AS r FROM %s WHERE id = 1" % table,
         lambda n: text[n - 1:n + 1]),
        ("SUBSTRING(t, 2, ?)", "SELECT SUBSTRING(t, 2, ?) AS r FROM %s WHERE id = 1" % table, lambda n: text[1:1 + n]),
    ]:
        again = connection.cursor()
        for value in ["2", "3", "1"]:
            for binding, obj in (("str", value), ("int", int(value)), ("Decimal", D(value))):
                case = "%s | %s %s" % (name, binding, value)
                if not re.search(pattern, case):
                    continue
                for cursor, kind in ((connection.cursor(), "first"), (again, "again")):
                    try:
                        cursor.execute(sql, [obj])
                        read = cursor.fetchone()[0]
                        fault = None if read == oracle(int(value)) else "read %r" % (read,)
                    except (pyodbc.Error, decimal.DecimalException, ValueError) as error:
                        fault = "error %s" % str(error)[:200]
                    results.check("%s %s" % (case, kind), fault)


# ---------------------------------------------------------------- times
def time_value(text):
    """A time of day as seconds, exactly."""
    whole, _, fraction = text.partition(".")
    hours, minutes, seconds = (int(part) for part in whole.split(":"))
    return D(hours * 3600 + minutes * 60 + seconds) + (D("0." + fraction) if fraction else D(0))


def timestamp_value(text):
    day, _, clock = text.partition(" ")
    ordinal = datetime.date.fromisoformat(day).toordinal()
    return D(ordinal) * 86400 + (time_value(clock) if clock else D(0))


def date_value(text):
    return D(datetime.date.fromisoformat(text).toordinal())


TIME_TEXTS = {
    "tm": ["12:34:56", "12:34:56.1", "12:34:56.123", "12:34:56.123456", "12:34:56.123456789", "12:34:56.123456788",
           "12:34:56.12345679", "00:00:01", "00:00:01.000000001", "00:00:00.999999999"],
    "ts": ["2024-01-02 03:04:05", "2024-01-02 03:04:05.678", "2024-01-02 03:04:05.6780", "2024-01-02 03:04:05.678000001",
           "2024-01-02 03:04:05.677999999", "1999-12-31 23:59:59.999000000", "1999-12-31 23:59:59.9990001",
           "2024-01-02"],
    "dt": ["2024-01-02", "1999-12-31", "2000-01-01"],
}
READ = {"tm": time_value, "ts": timestamp_value, "dt": date_value}
OPERATORS = {"=": lambda a, b: a == b, "<": lambda a, b: a < b, ">": lambda a, b: a > b,
             "<=": lambda a, b: a <= b, "<>": lambda a, b: a != b}


def run_times(connection, results, keyspace, pattern):
    table = keyspace + ".nb"
    for column, texts in TIME_TEXTS.items():
        for operator, test in OPERATORS.items():
            for order in ("column first", "parameter first"):
                sql = ("SELECT id FROM %s WHERE %s %s ?" % (table, column, operator) if order == "column first" else
                       "SELECT id FROM %s WHERE ? %s %s" % (table, operator, column))
                again = connection.cursor()
                for text in texts:
                    case = "%s %s ? (%s) | str %s" % (column, operator, order, text)
                    if not re.search(pattern, case):
                        continue
                    value = READ[column](text)
                    expected = sorted(row["id"] for row in ROW.values() if (
                        test(READ[column](row[column]), value) if order == "column first"
                        else test(value, READ[column](row[column]))))
                    for cursor, kind in ((connection.cursor(), "first"), (again, "again")):
                        try:
                            cursor.execute(sql, [text])
                            ids = sorted(row[0] for row in cursor.fetchall())
                            fault = None if ids == expected else "rows %r, expected %r" % (ids, expected)
                        except (pyodbc.Error, decimal.DecimalException, ValueError) as error:
                            fault = "error %s" % str(error)[:200]
                        results.check("%s %s" % (case, kind), fault)


# ---------------------------------------------------------------- raw ODBC
class Numeric(ctypes.Structure):
    _fields_ = [("precision", ctypes.c_ubyte), ("scale", ctypes.c_byte), ("sign", ctypes.c_ubyte),
                ("val", ctypes.c_ubyte * 16)]


SQL_C = {"tinyint": (-6, ctypes.c_byte, -6), "stinyint": (-26, ctypes.c_byte, -6),
         "utinyint": (-28, ctypes.c_ubyte, -6), "bit": (-7, ctypes.c_ubyte, -7),
         "sbigint": (-25, ctypes.c_int64, -5), "float": (7, ctypes.c_float, 7)}


class Raw(RawCursor):
    """The matrix's raw ODBC connection, with statements of its own: one handle per key, prepared once."""

    def __init__(self, dsn):
        RawCursor.__init__(self, "DSN=%s;QueryMode=0" % dsn)
        for name in ("SQLGetStmtAttr", "SQLSetDescField"):
            getattr(self.odbc, name).restype = ctypes.c_short
        self.statements = {}

    def statement(self, key, sql):
        """A statement prepared once under key; a new key makes a fresh one."""
        if key not in self.statements:
            handle = ctypes.c_void_p()
            self.odbc.SQLAllocHandle(3, self.dbc, ctypes.byref(handle))
            if self.odbc.SQLPrepare(handle, sql.encode(), -3) not in (0, 1):
                raise RuntimeError("prepare %s: %s" % (sql, self.states(3, handle)))
            self.statements[key] = handle
        return self.statements[key]

    def bind(self, handle, number, c_name, value, declared):
        """Binds one parameter; declared: (SQL type, size, digits) or "described". Returns what to keep alive."""
        if "described" == declared:
            kind, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            self.odbc.SQLDescribeParam(handle, number, ctypes.byref(kind), ctypes.byref(size), ctypes.byref(digits),
                                       ctypes.byref(nullable))
            declared = (kind.value, size.value, digits.value)
        if "numeric" == c_name:
            exact = D(value)
            scale = max(-exact.as_tuple().exponent, 0)
            magnitude = abs(int(exact.scaleb(scale)))
            buffer = Numeric(precision=max(len(str(magnitude)), 1), scale=scale, sign=0 if exact < 0 else 1)
            for index in range(16):
                buffer.val[index] = (magnitude >> (8 * index)) & 0xFF
            c_type = 2
        elif "char" == c_name:
            buffer, c_type = ctypes.create_string_buffer(str(value).encode()), 1
        else:
            c_type, holder, _ = SQL_C[c_name]
            buffer = holder(value)
        indicator = ctypes.c_long(-3 if "char" == c_name else ctypes.sizeof(buffer))
        rc = self.odbc.SQLBindParameter(handle, number, 1, c_type, declared[0], ctypes.c_ulong(declared[1]),
                                        declared[2], ctypes.byref(buffer), ctypes.sizeof(buffer),
                                        ctypes.byref(indicator))
        if rc not in (0, 1):
            raise RuntimeError("bind: %s" % self.states(3, handle))
        self.declared = declared
        if "numeric" == c_name:
            # As pyodbc 5 binds a Decimal: the precision and scale on the application's descriptor.
            descriptor = ctypes.c_void_p()
            self.odbc.SQLGetStmtAttr(handle, 10011, ctypes.byref(descriptor), 0, None)
            self.odbc.SQLSetDescField(descriptor, number, 1005, ctypes.c_void_p(buffer.precision), 0)
            self.odbc.SQLSetDescField(descriptor, number, 1006, ctypes.c_void_p(buffer.scale), 0)
            self.odbc.SQLSetDescField(descriptor, number, 1010, ctypes.byref(buffer), 0)
        return [buffer, indicator]

    def run(self, handle, params):
        """params: [(C type name, value, declared)]. Returns ("rows", [first column text], execute warnings,
        fetch warnings) or ("error", state, message)."""
        self.odbc.SQLFreeStmt(handle, 0)
        self.odbc.SQLFreeStmt(handle, 3)
        keep = []
        for number, (c_name, value, declared) in enumerate(params, 1):
            keep += self.bind(handle, number, c_name, value, declared)
        rc = self.odbc.SQLExecute(handle)
        if rc not in (0, 1, 100):
            states = self.states(3, handle)
            return ("error",) + (states[0] if states else ("?", ""))
        warnings = [state for state, _ in self.states(3, handle)] if 1 == rc else []
        columns = ctypes.c_short()
        self.odbc.SQLNumResultCols(handle, ctypes.byref(columns))
        rows, fetched = [], []
        if columns.value:
            text, indicator = ctypes.create_string_buffer(4096), ctypes.c_long()
            while 100 != self.odbc.SQLFetch(handle):
                rc = self.odbc.SQLGetData(handle, 1, 1, text, 4096, ctypes.byref(indicator))
                if rc not in (0, 1):
                    states = self.states(3, handle)
                    return ("error",) + (states[0] if states else ("?", ""))
                if 1 == rc:
                    fetched += [state for state, _ in self.states(3, handle)]
                rows.append(None if -1 == indicator.value else text.value.decode())
        self.odbc.SQLFreeStmt(handle, 0)
        return ("rows", rows, warnings, fetched)


# (C type, values): each value the exact number it is.
RAW_VALUES = [
    ("tinyint", [-3, 100, -128]), ("stinyint", [-3, 127]), ("utinyint", [200, 0]), ("bit", [0, 1]),
    ("sbigint", [-2 ** 63, 2 ** 62 + 1, -3]), ("float", [0.1, 7.5, -3.0, 3e9]),
    ("numeric", ["7.5", "-123.45", "1000000000000000000000000000000", "0.001", "-3"]),
    ("char", ["7.5", "-3", "2.7"]),
]


def raw_value(c_name, value):
    return binary32(value) if "float" == c_name else D(value)


def own_declaration(c_name, value):
    if "numeric" == c_name:
        exact = D(value)
        scale = max(-exact.as_tuple().exponent, 0)
        return (2, max(len(exact.as_tuple().digits), scale, 1), scale)
    if "char" == c_name:
        return (12, 50, 0)
    return (SQL_C[c_name][2], {-6: 3, -7: 1, -5: 19, 7: 7}[SQL_C[c_name][2]], 0)


def declared_value(c_name, value, declared):
    """The value converted to the SQL type declared for it: ("error", state) where ODBC refuses it (a fraction
    of text declared as an integer type is 22001, an unsigned value past the signed type's range 22003), a
    number rounded half away from zero to a declared DECIMAL(p,s)'s scale."""
    kind, size, digits = declared
    if kind in (-6, 5, 4, -5):
        bound = {-6: 2 ** 7, 5: 2 ** 15, 4: 2 ** 31, -5: 2 ** 63}[kind]
        if "char" == c_name and cut(value) != value:
            return ("error", "22001")
        if not -bound <= cut(value) < bound:
            return ("error", "22003")
    if kind in (2, 3) and c_name in ("numeric", "float", "sbigint"):
        return round_half_away(value, digits)
    return value


def stored_expectation(column, value, approximate):
    """(expected value, cut) or ("error", "22003")."""
    if isinstance(value, tuple):
        return value
    if column in RANGES:
        whole = cut(value)
        if not -RANGES[column] <= whole < RANGES[column]:
            return ("error", "22003")
        return (whole, whole != value)
    if "f" == column:
        return (D(float(value)), False)
    return (value, False)  # d: the value (a float's exact binary32 value, or one that reads back as it)


def run_raw(raw, results, keyspace, session, pattern):
    table, written = keyspace + ".nb", keyspace + ".nw"
    next_id = [100]
    checks = []  # (case, id, column, expectation, approximate) read back through CQL at the end
    text = ROW[1]["t"]
    for c_name, values in RAW_VALUES:
        for declaration in ("own", "described"):
            for value in values:
                exact = raw_value(c_name, value)
                approximate = "float" == c_name
                declared = own_declaration(c_name, value) if "own" == declaration else "described"
                label = "%s %s as %s" % (c_name, value, declaration)
                # Stored into each column type.
                for column in ("i", "b", "vi", "d", "f"):
                    case = "raw VALUES %s | %s" % (column, label)
                    if not re.search(pattern, case):
                        continue
                    row_id = next_id[0]
                    next_id[0] += 1
                    handle = raw.statement(("insert", column, case),
                                           "INSERT INTO %s (id, %s) VALUES (%d, ?)" % (written, column, row_id))
                    outcome = raw.run(handle, [(c_name, value, declared)])
                    expect = stored_expectation(column, declared_value(c_name, exact, raw.declared), approximate)
                    if "error" == outcome[0]:
                        fault = None if expect[0] == "error" and outcome[1] in (expect[1], "22003") else \
                            "error %s %s" % (outcome[1], outcome[2])
                        results.check(case, fault)
                        continue
                    if expect[0] == "error":
                        results.check(case, "no error, %s expected" % expect[1])
                        continue
                    warned = "01S07" in outcome[2]
                    if expect[1] and not warned:
                        results.check(case, "no 01S07 at SQLExecute")
                        continue
                    checks.append((case, row_id, column, expect[0], approximate))
                # Computed with: each expression's value, the cut warned at SQLExecute, none at fetch.
                for name, sql, oracle, integer_argument in [
                    ("? + 1", "SELECT ? + 1 AS r FROM %s WHERE id = 1" % table, lambda v: v + 1, False),
                    ("i + ?", "SELECT i + ? AS r FROM %s WHERE id = 1" % table, lambda v: ROW[1]["i"] + v, False),
                    ("? * d", "SELECT ? * d AS r FROM %s WHERE id = 1" % table, lambda v: v * ROW[1]["d"], False),
                    ("vi - ?", "SELECT vi - ? AS r FROM %s WHERE id = 1" % table, lambda v: ROW[1]["vi"] - v,
                     False),
                    ("ABS(?)", "SELECT ABS(?) AS r FROM %s WHERE id = 1" % table, lambda v: abs(v), False),
                    ("MOD(?, 4)", "SELECT MOD(?, 4) AS r FROM %s WHERE id = 1" % table, lambda v: mod(v, D(4)),
                     False),
                    ("LEFT(t, ?)", "SELECT LEFT(t, ?) AS r FROM %s WHERE id = 1" % table,
                     lambda v: text[:max(int(cut(v)), 0)], True),
                ]:
                    case = "raw %s | %s" % (name, label)
                    if not re.search(pattern, case):
                        continue
                    if integer_argument and not 0 <= exact < 2 ** 31:
                        continue  # a length: whole, not negative
                    handle = raw.statement(("select", name, declaration, c_name), sql)  # one per C type: again
                    outcome = raw.run(handle, [(c_name, value, declared)])
                    converted = declared_value(c_name, exact, raw.declared)
                    if isinstance(converted, tuple):
                        fault = None if "error" == outcome[0] and outcome[1] in (converted[1], "22003") else \
                            "%r, error %s expected" % (outcome[:3], converted[1])
                        results.check(case, fault)
                        continue
                    if "error" == outcome[0]:
                        results.check(case, "error %s %s" % (outcome[1], outcome[2]))
                        continue
                    rows, warnings, fetched = outcome[1], outcome[2], outcome[3]
                    expected = oracle(converted)
                    if integer_argument:
                        fault = None if rows == [expected] else "read %r, expected %r" % (rows, expected)
                        if fault is None and cut(converted) != converted and "01S07" not in warnings:
                            fault = "no 01S07 at SQLExecute (fetch: %r)" % (fetched,)
                    else:
                        got = number(rows[0]) if len(rows) == 1 else None
                        # A float is its binary32's exact value, or the shortest decimal that reads back as it.
                        options = [expected] + ([oracle(shortest32(converted))] if approximate else [])
                        fault = None if got is not None and any(close(got, EXACT.plus(option), approximate)
                                                                for option in options) else \
                            "read %r, expected %s" % (rows, expected)
                    if fault is None and fetched:
                        fault = "warnings at fetch %r" % (fetched,)
                    results.check(case, fault)
    # Executed again with another scale and another C type on one prepared statement.
    for name, sql, oracle in [
        ("again ? + 1", "SELECT ? + 1 AS r FROM %s WHERE id = 1" % table, lambda v: v + 1),
        ("again ROUND(?, 1)", "SELECT ROUND(?, 1) AS r FROM %s WHERE id = 1" % table, lambda v: round_half_away(v, 1)),
        ("again MOD(?, 3)", "SELECT MOD(?, 3) AS r FROM %s WHERE id = 1" % table, lambda v: mod(v, D(3))),
    ]:
        if not re.search(pattern, name):
            continue
        handle = raw.statement(("again", name), sql)
        for c_name, value in [("numeric", "7.5"), ("numeric", "-123.45"), ("tinyint", -3), ("numeric", "0.001"),
                              ("char", "12345678901234567890.125"), ("sbigint", -2 ** 63), ("numeric", "2")]:
            case = "raw %s | %s %s" % (name, c_name, value)
            outcome = raw.run(handle, [(c_name, value, own_declaration(c_name, value))])
            if "error" == outcome[0]:
                results.check(case, "error %s %s" % (outcome[1], outcome[2]))
                continue
            got = number(outcome[1][0]) if len(outcome[1]) == 1 else None
            expected = EXACT.plus(oracle(raw_value(c_name, value)))
            results.check(case, None if got == expected else "read %r, expected %s" % (outcome[1], expected))
    # What Cassandra holds.
    stored = {row.id: row for row in session.execute("SELECT * FROM %s" % written)}
    for case, row_id, column, expected, approximate in checks:
        held = getattr(stored[row_id], column) if row_id in stored else "missing"
        if held == "missing" or held is None:
            results.check(case, "stored %r" % (held,))
            continue
        held = D(held)
        if "d" == column and approximate:
            fault = None if binary32(float(held)) == expected else "stored %s" % held
        else:
            fault = None if close(held, expected, approximate and column == "f") else \
                "stored %s, expected %s" % (held, expected)
        results.check(case, fault)


def open_cases():
    """Patterns of the cases of faults not fixed yet, run only with --open."""
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dsn")
    parser.add_argument("keyspace")
    parser.add_argument("--case", default="", help="a regular expression the cases' names match")
    parser.add_argument("--open", action="store_true", help="also the cases of faults not fixed yet")
    parser.add_argument("--list", action="store_true", help="list the kinds of cases, run nothing")
    args = parser.parse_args()
    if args.list:
        print("functions: " + " | ".join(name for name, _, _, _ in function_cases()))
        print("times: " + " | ".join(TIME_TEXTS))
        print("raw C types: " + " | ".join(name for name, _ in RAW_VALUES))
        print("open (--open): " + " | ".join(open_cases()))
        return
    started = time.time()
    keyspace = args.keyspace
    cluster, session = keyspace_session(keyspace)
    for table in ("nb", "nw"):
        session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
        session.execute("CREATE TABLE %s.%s (%s)" % (keyspace, table, COLUMNS))
    insert = session.prepare("INSERT INTO %s.nb (%s) VALUES (%s)" % (keyspace, ", ".join(NAMES[:7]),
                                                                    ", ".join("?" * 7)))
    for row in ROWS:
        session.execute(insert, row[:7])
        # Times as CQL writes them: every fraction digit kept.
        session.execute("UPDATE %s.nb SET tm = '%s', ts = '%s+0000', dt = '%s' WHERE id = %d" % (
            keyspace, row[7], row[8], row[9], row[0]))
    closed = "^(?!%s)" % "|".join("(?:%s)" % p for p in open_cases()) if open_cases() and not args.open else ""
    pattern = "(?=%s)%s" % (args.case, closed) if closed else args.case
    results = Results()
    connection = pyodbc.connect("DSN=%s;QueryMode=0" % args.dsn, autocommit=True)
    run_functions(connection, results, keyspace, pattern)
    integer_argument_cases(connection, results, keyspace, pattern)
    run_times(connection, results, keyspace, pattern)
    run_raw(Raw(args.dsn), results, keyspace, session, pattern)
    cluster.shutdown()
    for line in results.failing:
        print(line)
    print("cases: %d, failing: %d, %.0f s" % (results.cases, len(results.failing), time.time() - started))
    print("done")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
