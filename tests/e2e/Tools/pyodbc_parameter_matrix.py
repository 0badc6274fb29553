"""A generated matrix of parameters against Python's decimal, in SQL mode.

Each cell binds one value one way (a binding), puts the parameter in one
place of a statement (a shape), runs it in one query mode, as the statement's
first execution or again after a value of another scale on the same prepared
statement, and checks the value pyodbc fetches, or the value Cassandra
stores (read back through CQL), against a value computed from the operands
alone with Python's decimal.

The oracle's rules (none taken from the driver):
- A parameter is the value the application bound: text and a Decimal the
  number they write, an int its integer, a float the exact value of its
  binary64; text declared SQL_DOUBLE is converted to the type declared (as
  ODBC converts a parameter to its SQL type), so it is the exact value of
  the binary64 nearest the text. NULL makes arithmetic NULL, matches no comparison, is skipped by
  aggregates and counted by none.
- Exact operands give exact results: sums, differences, products, SUM, AVG
  (the rows are chosen so that every mean ends), MIN, MAX, ABS, ROUND (half
  away from zero), CASE, COALESCE, NULLIF, IN. A result that needs more than
  72 digits (the exact numbers' capacity) may instead be 22003.
- A double among the operands (a float parameter, a double or float column,
  text declared SQL_DOUBLE) makes the result approximate: it must equal the
  exact result or lie within a few units in the last place of its binary64.
- A set operation's column, and a CASE's or COALESCE's value beside a column, is the value bound, in the other
  operand's type: a number column's (a double or float column's approximate), text writing the number beside a
  text column.
- A comparison with a double or float column, or of a float parameter, is
  checked only where comparing exactly and comparing as binary64 agree.
- Stored into a column: int, bigint and varint hold the value cut toward zero
  (ODBC's conversion truncates fractional digits, with 01S07), 22003 beyond
  their range (a value computed with a double too; a value computed that
  needs more than 72 digits before the cut may be 22003); double holds the nearest binary64, float the nearest binary32
  (22003 beyond its range); decimal holds the value (a double with a
  fraction: a decimal that reads back as that double); text holds the text
  bound, or text that writes the number.
- A value is first converted to the SQL type the application declared for it:
  a fraction declared as an integer type is 22001 (ODBC's fractional
  truncation from character data), compared or stored.

Bindings: pyodbc's own for str (SQL_C_WCHAR, and SQL_C_CHAR after
setencoding), int, float, Decimal (text declared NUMERIC(p,s) in pyodbc 4,
SQL_C_NUMERIC in pyodbc 5) and None; declarations through setinputsizes;
fast_executemany (binds as SQLDescribeParam describes; Decimal as
SQL_C_NUMERIC); and raw ODBC calls through ctypes for the shapes DBD::ODBC
binds (SQL_C_CHAR as described, declared SQL_DECIMAL with 0 digits, declared
SQL_DOUBLE) and SQL_C_DOUBLE declared VARCHAR(50) and (read only) DECIMAL(38,2), SQL_C_ULONG declared INTEGER and
SQL_C_UBIGINT declared BIGINT (an unsigned value past the signed type's range
is 22003), SQL_C_BIT declared BIT and INTEGER (0 and 1; another byte is 22003), where warnings are seen
too (01S07 where a value stored lost digits, none on a fetch of a value
delivered whole), and a decimal delivered must have no more fraction digits
than SQLDescribeCol describes after that execution.

Prints "cells: N" and the failing cells grouped by shape, binding and fault
(the first examples of each), then "failing cells: M" and "done".

Usage: pyodbc_parameter_matrix.py DSN KEYSPACE [--shape RE] [--binding RE]
       [--mode 0|2] [--value RE] [--examples N] [--jobs N] [--list] [--open]
(--open adds the shapes of faults not fixed yet; there are none now.)
"""
import argparse
import collections
import ctypes
import decimal
import math
import os
import pickle
import re
import shutil
import struct
import sys
import tempfile
import time
import traceback

import pyodbc

from tools_support import keyspace_session

from cassandra.concurrent import execute_concurrent_with_args

D = decimal.Decimal
# Python's default context scales the Decimals pyodbc binds: room for 72 digits.
decimal.getcontext().prec = 100
EXACT = decimal.Context(prec=400)

# ---------------------------------------------------------------- the tables
COLUMNS = ["k", "i", "b", "vi", "d", "f", "r", "t"]
CQL_TYPES = {"k": "int", "i": "int", "b": "bigint", "vi": "varint", "d": "decimal", "f": "double",
             "r": "float", "t": "text"}
# pm's rows: (id, k, i, b, vi, d, f, r, t); f is a double, r a float (both hold these exactly).
ROWS = [
    (1, 1, 7, 2 ** 60, 7, D("1.5"), 1.5, 0.25, "1.5"),
    (2, 2, -3, 7, 10 ** 40 + 1, D("12.5"), 0.1, 12.5, "7"),
    (3, 3, 0, -3, 12, D("2.25"), float(2 ** 60), -0.5, "0.25"),
]
ROW = {row[0]: dict(zip(["id"] + COLUMNS, row)) for row in ROWS}
APPROXIMATE_COLUMNS = {"f", "r"}

# ---------------------------------------------------------------- the values
VALUES = [
    "1.5", "7", "0.25", "-3", "12.5", "0", "2.675", "0.5", "-0.125", "1.25", "0.0001", "11.5",
    "1.000000000000001", "0.000000000000000000000000000001", "3.141592653589793238462643383279",
    "12345678901234567890123456789012345678", "1234567890123456789012345678.9012345678",
    "888888888888888888888888888888888888888888888888888888888888888888888888",
    "123456789012345678901234567890123456.123456789012345678901234567890123456",
    "1152921504606846976", "99999999999999991611392", "100000000000000000000000", "9007199254740993",
    "-9223372036854775808", "0.1", "7.9", "2147483648", "9223372036854775808",
    "1", "4294967295", "18446744073709551615",
]
# "? + ?"'s second: 0.25 bound the same way, 5 for ints, 1 for bits
SECOND = {"int": 5, "raw ulong as INTEGER": 5, "raw ubigint as BIGINT": 5, "raw bit as BIT": 1,
          "raw bit as INTEGER": 1}


def digits(value):
    """The digits an exact number needs: its whole digits and its scale."""
    sign, numerals, exponent = value.as_tuple()
    return len(numerals) + max(exponent, 0)


def whole(value):
    return value == value.to_integral_value(rounding=decimal.ROUND_DOWN)


def cut(value):
    return value.to_integral_value(rounding=decimal.ROUND_DOWN)


def round_half_away(value, places):
    return value.quantize(D(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP, context=EXACT)


def nearest_binary32(value):
    """The binary32 nearest the exact value (ties to even), as a float; None beyond its range."""
    if abs(value) >= D(2) ** 128 - D(2) ** 103:
        return None
    first = struct.unpack("f", struct.pack("f", float(value)))[0]
    bits = struct.unpack("I", struct.pack("f", first))[0]
    candidates = [first] + [struct.unpack("f", struct.pack("I", (bits + step) & 0xFFFFFFFF))[0]
                            for step in (-1, 1) if 0 <= bits + step <= 0xFFFFFFFF]
    candidates = [c for c in candidates if math.isfinite(c)]
    return min(candidates, key=lambda c: (abs(D(c) - value), struct.unpack("I", struct.pack("f", c))[0] & 1))


# ---------------------------------------------------------------- expectations
# ("exact", v): equal value; ("approx", v): v or within a few binary64 ulps;
# ("double", x): a decimal that reads back as the double x; ("text", s);
# ("null",); ("rows", [ids]); ("error", state prefix); ("exact or 22003", v); ("approx or 22003", v);
# ("text of", e): text whose number meets e.
def exact_or_capacity(value):
    if value is None:
        return ("null",)
    return ("exact or 22003", value) if digits(value) > 72 else ("exact", value)


def numeric(value, approximate):
    if value is None or isinstance(value, tuple):
        return ("null",)
    return ("approx", value) if approximate else exact_or_capacity(value)


def as_double(value):
    return None if value is None else D(float(value))


class Skip(Exception):
    pass


# ---------------------------------------------------------------- the shapes
class Shape:
    """One place of a parameter. sql: a statement over {pm} ({pw}); params: the markers in order ("p" the
    parameter under test, "q" a second one bound the same way, "id" the row written, bound as int);
    oracle(p, q) -> an expectation; approximate: a double among the operands; write: the column of {pw}
    the statement writes (read back through CQL), with before: rows the statement updates; takes_any: nothing
    types the parameter, so SQLDescribeParam describes a type that takes any value (bound as described, no
    value is refused for its description)."""

    def __init__(self, name, sql, oracle, params=("p",), approximate=False, rows=False, write=None,
                 before=False, text_only=False, takes_any=False):
        self.name, self.sql, self.oracle, self.params, self.takes_any = name, sql, oracle, params, takes_any
        self.approximate, self.rows, self.write, self.before, self.text_only = (approximate, rows, write,
                                                                             before, text_only)


def value_shape(name, expression, function, approximate=False, null=None, where="WHERE id = 1", takes_any=False):
    """SELECT expression FROM pm where...: the value function(p, q) (null where p is None)."""
    params = tuple("q" if c == "q" else "p" for c in re.findall(r"\?(q?)", expression.replace("?q", "?q")))
    sql = "SELECT %s AS r FROM {pm} %s" % (expression.replace("?q", "?"), where)
    return Shape(name, sql.strip(), lambda p, q, approx: numeric(null if p is None else function(p, q),
                                                                 approx or approximate), params,
                 takes_any=takes_any)


def rows_shape(name, sql, predicate, approximate_columns=False, params=("p",), computed=None):
    """SELECT id ... : the ids of pm's rows for which predicate(row, p, number) holds, where number(x)
    brings each operand to the values compared (exactly, or as binary64); checked only where both agree
    when a double takes part. computed(p): the values the statement computes on the way, which may
    instead be 22003 where one needs more than 72 digits."""

    def oracle(p, q, approx):
        def ids(number):
            return sorted(row["id"] for row in ROW.values() if p is not None and predicate(row, number(p), number))
        exact = ids(lambda x: D(x))
        if (approx or approximate_columns) and ids(lambda x: D(float(x))) != exact:
            raise Skip()
        if p is not None and computed is not None and any(digits(EXACT.plus(v)) > 72 for v in computed(p)):
            return ("rows", exact, "or 22003")
        return ("rows", exact)
    return Shape(name, sql, oracle, params, rows=True)


def aggregate(values, function):
    present = [v for v in values if v is not None]
    return function(present) if present else None


def each_row(function):
    return [function(row) for row in ROW.values()]


def shapes():
    result = []
    add = result.append
    R1 = ROW[1]
    for name, expression, function, approximate, *null in [
        ("?", "?", lambda p, q: p, False),
        ("? + 1", "? + 1", lambda p, q: p + 1, False),
        ("1 + ?", "1 + ?", lambda p, q: 1 + p, False),
        ("10 - ?", "10 - ?", lambda p, q: 10 - p, False),
        ("? - 1", "? - 1", lambda p, q: p - 1, False),
        ("? * 2", "? * 2", lambda p, q: p * 2, False),
        ("? * 0.5", "? * 0.5", lambda p, q: p * D("0.5"), False),
        ("-?", "-?", lambda p, q: -p, False),
        ("? + d", "? + d", lambda p, q: p + R1["d"], False),
        ("? * d", "? * d", lambda p, q: p * R1["d"], False),
        ("d - ?", "d - ?", lambda p, q: R1["d"] - p, False),
        ("? + i", "? + i", lambda p, q: p + R1["i"], False),
        ("? * i", "? * i", lambda p, q: p * R1["i"], False),
        ("i - ?", "i - ?", lambda p, q: R1["i"] - p, False),
        ("? + b", "? + b", lambda p, q: p + R1["b"], False),
        ("? + vi", "? + vi", lambda p, q: p + R1["vi"], False),
        ("vi * ?", "vi * ?", lambda p, q: R1["vi"] * p, False),
        ("? + f", "? + f", lambda p, q: p + D(R1["f"]), True),
        ("? * r", "? * r", lambda p, q: p * D(R1["r"]), True),
        ("? + ?", "? + ?q", lambda p, q: p + q, False),
        ("? * ?", "? * ?q", lambda p, q: p * q, False),
        ("ABS(?)", "ABS(?)", lambda p, q: abs(p), False),
        ("ROUND(?, 2)", "ROUND(?, 2)", lambda p, q: round_half_away(p, 2), False),
        ("ROUND(? * 1, 2)", "ROUND(? * 1, 2)", lambda p, q: round_half_away(p, 2), False),
        ("ROUND(?, 0)", "ROUND(?, 0)", lambda p, q: round_half_away(p, 0), False),
        ("CAST(? AS DOUBLE)", "CAST(? AS DOUBLE)", lambda p, q: p, True),
        ("CASE THEN ?", "CASE WHEN id = 1 THEN ? ELSE 0 END", lambda p, q: p, False),
        ("CASE THEN ? + 1", "CASE WHEN id = 1 THEN ? + 1 ELSE d END", lambda p, q: p + 1, False),
        ("COALESCE(?, 0)", "COALESCE(?, 0)", lambda p, q: p, False, D(0)),
        ("COALESCE(?, d) + 1", "COALESCE(?, d) + 1", lambda p, q: p + 1, False, R1["d"] + 1),
        ("NULLIF(?, 0)", "NULLIF(?, 0)", lambda p, q: None if p == 0 else p, False),
        ("scalar sub-query ? + 1", "(SELECT ? + 1 FROM {pm} WHERE id = 1)", lambda p, q: p + 1, False),
        ("scalar sub-query ?", "(SELECT ? FROM {pm} WHERE id = 1)", lambda p, q: p, False),
        ("(SELECT MAX(d)) + ?", "(SELECT MAX(d) FROM {pm}) + ?", lambda p, q: D("12.5") + p, False),
    ]:
        add(value_shape(name, expression, function, approximate, *null))
    add(Shape("CASE WHEN ? > 0", "SELECT CASE WHEN ? > 0 THEN 1 ELSE 0 END AS r FROM {pm} WHERE id = 1",
              lambda p, q, approx: ("exact", D(1 if p is not None and p > 0 else 0))))
    add(Shape("CAST(? AS DECIMAL(38,10))", "SELECT CAST(? AS DECIMAL(38, 10)) AS r FROM {pm} WHERE id = 1",
              cast_decimal))
    add(Shape("CAST(? AS VARCHAR(200))", "SELECT CAST(? AS VARCHAR(200)) AS r FROM {pm} WHERE id = 1",
              lambda p, q, approx: ("null",) if p is None else (("double", float(p)) if approx else ("exact", p))))
    # A derived table's column.
    for name, outer, function in [("derived x", "x", lambda p: p), ("derived x + 1", "x + 1", lambda p: p + 1),
                                  ("derived x * 2", "x * 2", lambda p: p * 2)]:
        add(Shape(name, "SELECT %s AS r FROM (SELECT ? AS x FROM {pm} WHERE id = 1) q" % outer,
                  lambda p, q, approx, function=function: numeric(None if p is None else function(p), approx)))
    add(Shape("derived x + d", "SELECT x + d AS r FROM (SELECT d, ? AS x FROM {pm} WHERE id = 1) q",
              lambda p, q, approx: numeric(None if p is None else p + R1["d"], approx)))
    add(rows_shape("derived WHERE x + 0 = 7", "SELECT id FROM (SELECT id, ? AS x FROM {pm}) q WHERE x + 0 = 7",
                   lambda row, p, n: p == 7))
    add(rows_shape("derived WHERE x = d", "SELECT id FROM (SELECT id, d, ? AS x FROM {pm}) q WHERE x = d",
                   lambda row, p, n: p == n(row["d"])))
    # A set operation's column (the other operand reads no row): beside a number column the value bound, in
    # that number's type (a double column's: approximate); beside a text column the value as text; beside
    # another parameter the value as bound; on either operand, and in a derived table the enclosing query
    # computes with.
    for column in ["d", "i", "vi", "f"]:
        for operator in ["UNION ALL", "UNION"]:
            add(value_shape("? %s %s" % (operator, column), "?", lambda p, q: p, column in APPROXIMATE_COLUMNS,
                            where="WHERE id = 1 %s SELECT %s FROM {pm} WHERE id = 0" % (operator, column)))
    for column in ["d", "i"]:
        add(Shape("%s UNION ALL ?" % column,
                  "SELECT %s AS r FROM {pm} WHERE id = 0 UNION ALL SELECT ? FROM {pm} WHERE id = 1" % column,
                  lambda p, q, approx: numeric(p, approx)))
    add(value_shape("CASE THEN ? UNION ALL d", "CASE WHEN id = 1 THEN ? END", lambda p, q: p,
                    where="WHERE id = 1 UNION ALL SELECT d FROM {pm} WHERE id = 0"))
    add(Shape("? UNION ALL ?", "SELECT ? AS r FROM {pm} WHERE id = 1 UNION ALL SELECT ? FROM {pm} WHERE id = 0",
              lambda p, q, approx: numeric(p, approx), ("p", "q")))
    add(Shape("? UNION ALL t", "SELECT ? AS r FROM {pm} WHERE id = 1 UNION ALL SELECT t FROM {pm} WHERE id = 0",
              as_text))
    add(Shape("t UNION ?", "SELECT t AS r FROM {pm} WHERE id = 0 UNION SELECT ? FROM {pm} WHERE id = 1", as_text))
    for column in ["d", "i"]:
        add(Shape("derived (? UNION ALL %s) x + 1" % column,
                  "SELECT x + 1 AS r FROM (SELECT ? AS x FROM {pm} WHERE id = 1 UNION ALL SELECT %s FROM {pm} "
                  "WHERE id = 0) q" % column, lambda p, q, approx: numeric(None if p is None else p + 1, approx)))
    add(Shape("derived (? UNION ALL ?) x + 1",
              "SELECT x + 1 AS r FROM (SELECT ? AS x FROM {pm} WHERE id = 1 UNION ALL SELECT ? FROM {pm} "
              "WHERE id = 0) q", lambda p, q, approx: numeric(None if p is None else p + 1, approx), ("p", "q")))
    add(Shape("derived (? UNION t) x", "SELECT x AS r FROM (SELECT ? AS x FROM {pm} WHERE id = 1 UNION SELECT t "
              "FROM {pm} WHERE id = 0) q", as_text))
    # Every aggregate, over the three rows.
    for name, expression, function in [
        ("SUM(?)", "SUM(?)", lambda p: aggregate([p] * 3, sum)),
        ("AVG(?)", "AVG(?)", lambda p: aggregate([p] * 3, lambda v: sum(v) / len(v))),
        ("MIN(?)", "MIN(?)", lambda p: p),
        ("MAX(?)", "MAX(?)", lambda p: p),
        ("SUM(k * ?)", "SUM(k * ?)", lambda p: sum(each_row(lambda row: row["k"] * p))),
        ("AVG(k * ?)", "AVG(k * ?)", lambda p: sum(each_row(lambda row: row["k"] * p)) / 3),
        ("MAX(k * ?)", "MAX(k * ?)", lambda p: max(each_row(lambda row: row["k"] * p))),
        ("MIN(k + ?)", "MIN(k + ?)", lambda p: min(each_row(lambda row: row["k"] + p))),
        ("MAX(? + 1)", "MAX(? + 1)", lambda p: p + 1),
        ("SUM(d * ?)", "SUM(d * ?)", lambda p: sum(each_row(lambda row: row["d"] * p))),
        ("MIN(? * i)", "MIN(? * i)", lambda p: min(each_row(lambda row: row["i"] * p))),
        ("AVG(? + k)", "AVG(? + k)", lambda p: p + 2),
    ]:
        add(Shape(name, "SELECT %s AS r FROM {pm}" % expression,
                  lambda p, q, approx, function=function: numeric(None if p is None else EXACT.plus(function(p)),
                                                                  approx)))
    # Computed over an aggregate of the parameter (each k * ? may need more than 72 digits on the way).
    for name, function in [("SUM(k * ?) * 2", lambda p: sum(each_row(lambda row: row["k"] * p)) * 2),
                           ("MAX(k * ?) + 0", lambda p: max(each_row(lambda row: row["k"] * p))),
                           ("ABS(MIN(k * ?))", lambda p: abs(min(each_row(lambda row: row["k"] * p))))]:
        add(Shape(name, "SELECT %s AS r FROM {pm}" % name, lambda p, q, approx, function=function: (
            ("null",) if p is None else ("approx or 22003" if approx else "exact or 22003", EXACT.plus(function(p)))
            if digits(EXACT.plus(3 * p)) > 72 else numeric(EXACT.plus(function(p)), approx))))
    add(Shape("SUM(CASE WHEN d > ?)", "SELECT SUM(CASE WHEN d > ? THEN 1 ELSE 0 END) AS r FROM {pm}",
              lambda p, q, approx: ("exact", D(0 if p is None else sum(1 for r in ROW.values() if r["d"] > p)))))
    add(Shape("COUNT(?)", "SELECT COUNT(?) AS r FROM {pm}", lambda p, q, approx: ("exact", D(0 if p is None else 3))))
    add(rows_shape("HAVING SUM(k * ?) > 1", "SELECT k FROM {pm} GROUP BY k HAVING SUM(k * ?) > 1",
                   lambda row, p, n: n(row["k"]) * p > 1, computed=lambda p: each_row(lambda row: row["k"] * p)))
    # Comparisons with each column type, IN.
    for column in ["i", "b", "vi", "d", "f", "r"]:
        add(rows_shape("%s = ?" % column, "SELECT id FROM {pm} WHERE %s = ?" % column,
                       lambda row, p, n, column=column: n(row[column]) == p, column in APPROXIMATE_COLUMNS))
    for column in ["i", "d", "f"]:
        add(rows_shape("%s < ?" % column, "SELECT id FROM {pm} WHERE %s < ?" % column,
                       lambda row, p, n, column=column: n(row[column]) < p, column in APPROXIMATE_COLUMNS))
    add(Shape("t = ?", "SELECT id FROM {pm} WHERE t = ?",
              lambda p, q, approx: ("rows", sorted(r["id"] for r in ROW.values() if r["t"] == str(p))), rows=True,
              text_only=True))
    add(rows_shape("d BETWEEN ? AND 100", "SELECT id FROM {pm} WHERE d BETWEEN ? AND 100",
                   lambda row, p, n: p <= row["d"] <= 100))
    add(rows_shape("d = ? + 1", "SELECT id FROM {pm} WHERE d = ? + 1", lambda row, p, n: row["d"] == p + 1))
    add(rows_shape("d > ? * 2", "SELECT id FROM {pm} WHERE d > ? * 2", lambda row, p, n: row["d"] > p * 2,
                   computed=lambda p: [p * 2]))
    add(rows_shape("? = d", "SELECT id FROM {pm} WHERE ? = d", lambda row, p, n: p == row["d"]))
    add(rows_shape("d IN (?, 99)", "SELECT id FROM {pm} WHERE d IN (?, 99)", lambda row, p, n: p == row["d"]))
    add(rows_shape("i IN (?, 99)", "SELECT id FROM {pm} WHERE i IN (?, 99)", lambda row, p, n: p == row["i"]))
    add(rows_shape("? IN (d, 7)", "SELECT id FROM {pm} WHERE ? IN (d, 7)",
                   lambda row, p, n: p == row["d"] or p == 7))
    add(rows_shape("d = ANY (SELECT ?)", "SELECT id FROM {pm} WHERE d = ANY (SELECT ? FROM {pm})",
                   lambda row, p, n: p == row["d"]))
    add(rows_shape("? IN (SELECT d)", "SELECT id FROM {pm} WHERE ? IN (SELECT d FROM {pm})",
                   lambda row, p, n: p in [r["d"] for r in ROW.values()]))
    add(rows_shape("i + ? = d", "SELECT id FROM {pm} WHERE i + ? = d", lambda row, p, n: row["i"] + p == row["d"]))
    # Writes: VALUES, SET, INSERT ... SELECT, read back through CQL.
    for column in ["i", "b", "vi", "d", "f", "r", "t"]:
        add(Shape("VALUES %s" % column, "INSERT INTO {pw} (id, %s) VALUES (?, ?)" % column, stored(column),
                  ("id", "p"), write=column))
    for column in ["vi", "d", "f", "i"]:
        add(Shape("VALUES %s ? + 1" % column, "INSERT INTO {pw} (id, %s) VALUES (?, ? + 1)" % column,
                  stored(column, lambda p: p + 1), ("id", "p"), write=column))
        add(Shape("SET %s" % column, "UPDATE {pw} SET %s = ? WHERE id = ?" % column, stored(column), ("p", "id"),
                  write=column, before=True))
    for column in ["vi", "d"]:
        add(Shape("SET %s ? + 1" % column, "UPDATE {pw} SET %s = ? + 1 WHERE id = ?" % column,
                  stored(column, lambda p: p + 1), ("p", "id"), write=column, before=True))
        add(Shape("INSERT SELECT %s ?" % column, "INSERT INTO {pw} (id, %s) SELECT ?, ? FROM {pm} WHERE id = 1"
                  % column, stored(column), ("id", "p"), write=column))
        add(Shape("INSERT SELECT %s d + ?" % column,
                  "INSERT INTO {pw} (id, %s) SELECT ?, d + ? FROM {pm} WHERE id = 1" % column,
                  stored(column, lambda p: R1["d"] + p), ("id", "p"), write=column))
    # Parameters nothing types (no operand of theirs has a type): each takes any value, in its own type.
    for name, expression, function in [
        ("COALESCE(?, ?)", "COALESCE(?, ?q)", lambda p, q: p),
        ("NULLIF(?, ?)", "NULLIF(?, ?q)", lambda p, q: None if p == q else p),
        ("CASE k WHEN THEN ? ELSE ?", "CASE k WHEN 1 THEN ? ELSE ?q END", lambda p, q: p),
        ("CASE k WHEN THEN ? ELSE ? (ELSE)", "CASE k WHEN 2 THEN ?q ELSE ? END", lambda p, q: p),
        ("CASE k WHEN THEN ? WHEN THEN ?", "CASE k WHEN 1 THEN ? WHEN 2 THEN ?q END", lambda p, q: p),
        # Computed with as a number: any number.
        ("COALESCE(?, ?) + 1", "COALESCE(?, ?q) + 1", lambda p, q: p + 1),
        ("CASE WHEN THEN ? ELSE ? END * 2", "CASE WHEN id = 1 THEN ? ELSE ?q END * 2", lambda p, q: p * 2),
    ]:
        add(value_shape(name, expression, function, takes_any=True))
    add(Shape("? = ?", "SELECT id FROM {pm} WHERE ? = ?", lambda p, q, approx: (
        "rows", [1, 2, 3] if p is not None and p == q else []), ("p", "q"), rows=True, takes_any=True))
    add(Shape("? BETWEEN ? AND ?", "SELECT id FROM {pm} WHERE ? BETWEEN ? AND ?", lambda p, q, approx: (
        "rows", [1, 2, 3] if p is not None else []), ("p", "p", "p"), rows=True, takes_any=True))
    add(Shape("? LIKE ?", "SELECT id FROM {pm} WHERE ? LIKE ?", lambda p, q, approx: (
        "rows", [1, 2, 3] if p is not None else []), ("p", "p"), rows=True, text_only=True, takes_any=True))
    # MIN and MAX of a parameter computed with: the value bound.
    for name, function in [("MAX(?) + 1", lambda p: p + 1), ("MIN(?) * 2", lambda p: p * 2),
                           ("1 - MAX(?)", lambda p: 1 - p), ("-MAX(?)", lambda p: -p)]:
        add(Shape(name, "SELECT %s AS r FROM {pm}" % name,
                  lambda p, q, approx, function=function: numeric(None if p is None else EXACT.plus(function(p)),
                                                                  approx)))
    # A scalar function over an aggregate of the parameter: computed on the value bound.
    for name, function in [("ABS(MAX(?))", lambda p: abs(p)), ("ROUND(MAX(?), 2)", lambda p: round_half_away(p, 2)),
                           ("ABS(MIN(?)) + 1", lambda p: abs(p) + 1)]:
        add(Shape(name, "SELECT %s AS r FROM {pm}" % name,
                  lambda p, q, approx, function=function: numeric(None if p is None else EXACT.plus(function(p)),
                                                                  approx)))
    # Parameters nothing types, computed with or compared only with each other.
    for name, expression, function, *null in [
        ("NULLIF(?, ?) + 1", "NULLIF(?, ?q) + 1", lambda p, q: None if p == q else p + 1),
        ("CASE ? WHEN ? THEN 1 ELSE 0 END", "CASE ? WHEN ?q THEN 1 ELSE 0 END", lambda p, q: D(int(p == q)), D(0)),
    ]:
        add(value_shape(name, expression, function, null=null[0] if null else None, takes_any=True))
    add(Shape("CASE ? WHEN ? (same)", "SELECT CASE ? WHEN ? THEN 1 ELSE 0 END AS r FROM {pm} WHERE id = 1",
              lambda p, q, approx: ("exact", D(0 if p is None else 1)), ("p", "p"), takes_any=True))
    # Beside a column of a CASE's other branch: the value bound, in that column's type.
    for column in ["i", "b", "vi", "d", "f"]:
        add(value_shape("COALESCE(?, %s)" % column, "COALESCE(?, %s)" % column, lambda p, q: p,
                        column in APPROXIMATE_COLUMNS, null=D(ROW[1][column])))
        add(value_shape("CASE THEN ? ELSE %s" % column, "CASE WHEN id = 1 THEN ? ELSE %s END" % column,
                        lambda p, q: p, column in APPROXIMATE_COLUMNS))
        add(value_shape("COALESCE(%s, ?)" % column, "COALESCE(%s, ?)" % column,
                        lambda p, q, column=column: D(ROW[1][column]), column in APPROXIMATE_COLUMNS,
                        null=D(ROW[1][column])))
    add(Shape("COALESCE(?, t)", "SELECT COALESCE(?, t) AS r FROM {pm} WHERE id = 1",
              lambda p, q, approx: ("text of", ("exact", D(ROW[1]["t"]))) if p is None else as_text(p, q, approx)))
    add(Shape("CASE THEN ? ELSE t", "SELECT CASE WHEN id = 1 THEN ? ELSE t END AS r FROM {pm} WHERE id = 1",
              as_text))
    return result


def open_shapes():
    """Shapes of faults not fixed yet, run only with --open (none now)."""
    return []


def as_text(p, q, approx):
    """A value read as text: text writing the number bound (a double: text that reads back as that double)."""
    if p is None:
        return ("null",)
    return ("text of", ("double", float(p)) if approx else ("exact", p))


def cast_decimal(p, q, approx):
    if p is None:
        return ("null",)
    if approx or digits(p) - max(-p.as_tuple().exponent, 0) > 28 or -p.as_tuple().exponent > 10:
        raise Skip()  # a value DECIMAL(38,10) holds exactly: no rule of rounding needed
    return ("exact", p)


def stored(column, function=None):
    """The value a column of the type holds for function(p) (the oracle's rules above); a value cut to
    an integer is ("exact", integer, "cut"): raw ODBC bindings must see 01S07."""

    def oracle(p, q, approx):
        if p is None:
            return ("null",)
        value = p if function is None else function(p)
        computed = approx and function is not None  # a double computed with: approximate
        if column in ("i", "b", "vi"):
            bound = {"i": 2 ** 31, "b": 2 ** 63, "vi": 10 ** 72}[column]
            if not -bound <= cut(value) < bound:
                return ("error", "22")
            beyond = function is not None and digits(value) > 72  # computed past the exact numbers' 72 digits
            if computed:
                return ("approx or 22003" if beyond else "approx", cut(value))
            if beyond:
                return ("exact or 22003", cut(value))
            return ("exact", cut(value), "cut") if cut(value) != value else ("exact", cut(value))
        if column == "d":
            if computed:
                return ("approx", value)
            if approx and not whole(value):
                return ("double", float(value))
            return exact_or_capacity(value)
        if column == "f":
            return ("approx", value) if computed else ("exact", D(float(value)))
        if column == "r":
            nearest = nearest_binary32(value)
            return ("error", "22") if nearest is None else ("approx" if computed else "exact", D(nearest))
        return ("text", None)  # t: the text bound, or text writing the number (see check)
    return oracle


# ---------------------------------------------------------------- bindings
class Binding:
    """How one parameter is bound. make(text) -> the Python value (Skip where the binding cannot carry the
    value); value(obj) -> the exact number bound; approximate: the bound value is a double; sizes: the
    setinputsizes entry of the parameter; encoding: "utf8" for pyodbc's SQL_C_CHAR; fast: through
    fast_executemany (writes only); raw: a raw ODBC binding (see RawCursor)."""

    def __init__(self, name, make, value=lambda obj: None if obj is None else D(obj), approximate=False,
                 sizes=None, encoding=None, fast=False, raw=None, text=True, null=False, native=False, reads=False):
        self.name, self.make, self.value, self.approximate = name, make, value, approximate
        self.reads = reads
        self.sizes, self.encoding, self.fast, self.raw, self.text, self.null = (sizes, encoding, fast, raw, text,
                                                                                null)
        self.native = native


def integer(text):
    if not whole(D(text)):
        raise Skip()
    return int(D(text))


def exact_float(obj):
    return None if obj is None else D(obj)


def nearest_double(obj):
    """Text declared SQL_DOUBLE: the binary64 nearest the text, exactly."""
    return None if obj is None else D(float(D(obj)))


def bindings():
    return [
        Binding("str", lambda text: text, native=True),
        Binding("str utf8", lambda text: text, encoding="utf8"),
        Binding("int", integer, text=False, native=True),
        Binding("float", float, exact_float, approximate=True, text=False, native=True),
        Binding("Decimal", D, text=False, native=True),
        Binding("None", None, null=True, native=True),
        Binding("str as DECIMAL(38,0)", lambda text: text, sizes=(pyodbc.SQL_DECIMAL, 38, 0), encoding="utf8",
                text=False),
        Binding("str as DECIMAL(38,2)", lambda text: text, sizes=(pyodbc.SQL_DECIMAL, 38, 2), encoding="utf8",
                text=False),
        Binding("wstr as DECIMAL(38,0)", lambda text: text, sizes=(pyodbc.SQL_DECIMAL, 38, 0), text=False),
        Binding("str as DOUBLE", lambda text: text, nearest_double, sizes=(pyodbc.SQL_DOUBLE, 15, 0),
                encoding="utf8", approximate=True, text=False),
        Binding("float as VARCHAR(50)", float, exact_float, approximate=True, sizes=(pyodbc.SQL_VARCHAR, 50, 0),
                text=False),
        Binding("fast str", lambda text: text, fast=True),
        Binding("fast Decimal", lambda text: D(text) if whole(D(text)) else skip(), fast=True, text=False),
        Binding("raw char described", lambda text: text, raw="described"),
        Binding("raw char as DECIMAL(38,0)", lambda text: text, raw=(1, 3, 38, 0), text=False),
        Binding("raw char as NUMERIC(p,s)", lambda text: text, raw="numeric", text=False),
        Binding("raw char as DOUBLE", lambda text: text, nearest_double, raw=(1, 8, 15, 0), approximate=True,
                text=False),
        Binding("raw double as VARCHAR(50)", float, exact_float, approximate=True, raw=(8, 12, 50, 0),
                text=False),
        Binding("raw double as DECIMAL(38,2)", float, exact_float, approximate=True, raw=(8, 3, 38, 2),
                text=False, reads=True),
        Binding("raw ulong as INTEGER", unsigned(32), raw=(-18, 4, 10, 0), text=False),
        Binding("raw ubigint as BIGINT", unsigned(64), raw=(-27, -5, 19, 0), text=False),
        Binding("raw bit as BIT", unsigned(8), raw=(-7, -7, 1, 0), text=False),
        Binding("raw bit as INTEGER", unsigned(8), raw=(-7, 4, 10, 0), text=False),
    ]


def skip():
    raise Skip()


def unsigned(bits):
    """An unsigned C integer of that width: whole values from 0 to 2^bits - 1."""
    def make(text):
        value = integer(text)
        if not 0 <= value < 2 ** bits:
            raise Skip()
        return value
    return make


# ---------------------------------------------------------------- raw ODBC
UNSIGNED_C_TYPES = {-18: ctypes.c_uint32, -27: ctypes.c_uint64, -7: ctypes.c_ubyte}  # SQL_C_ULONG, _UBIGINT, _BIT


class RawCursor:
    """ODBC calls through ctypes: each parameter p bound as the binding's (C type, SQL type, size, digits),
    "described" (SQL_C_CHAR as SQLDescribeParam describes it) or "numeric" (SQL_C_CHAR declared
    NUMERIC(p,s) of the text's own digits); the "id" parameter as SQL_C_CHAR declared INTEGER. Values are
    fetched as SQL_C_CHAR; each execution keeps the states of its warnings and of its fetch's."""
    lib = None

    def __init__(self, connection_string):
        if RawCursor.lib is None:
            RawCursor.lib = ctypes.CDLL("libodbc.so.2")
            for name in ("SQLAllocHandle", "SQLSetEnvAttr", "SQLDriverConnect", "SQLGetDiagRec", "SQLFreeHandle",
                         "SQLFreeStmt", "SQLPrepare", "SQLDescribeParam", "SQLBindParameter", "SQLExecute",
                         "SQLNumResultCols", "SQLFetch", "SQLGetData", "SQLDescribeCol"):
                getattr(RawCursor.lib, name).restype = ctypes.c_short
        self.odbc = RawCursor.lib
        self.env, self.dbc, self.stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        self.check(self.odbc.SQLAllocHandle(1, None, ctypes.byref(self.env)), None, "env")
        self.odbc.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(3), 0)
        self.check(self.odbc.SQLAllocHandle(2, self.env, ctypes.byref(self.dbc)), None, "dbc")
        self.check(self.odbc.SQLDriverConnect(self.dbc, None, connection_string.encode(), -3, None, 0, None, 0),
                   (2, self.dbc), "connect")
        self.check(self.odbc.SQLAllocHandle(3, self.dbc, ctypes.byref(self.stmt)), (2, self.dbc), "stmt")
        self.prepared = None

    def states(self, kind, handle):
        found = []
        state, native, message, length = (ctypes.create_string_buffer(6), ctypes.c_int(),
                                           ctypes.create_string_buffer(1024), ctypes.c_short())
        record = 1
        while 0 == self.odbc.SQLGetDiagRec(kind, handle, record, state, ctypes.byref(native), message, 1024,
                                           ctypes.byref(length)):
            found.append((state.value.decode(), message.value.decode(errors="replace")))
            record += 1
        return found

    def check(self, rc, handle, what):
        if rc not in (0, 1):
            states = self.states(*handle) if handle else []
            raise pyodbc.Error(states[0][0] if states else "HY000", "%s: %s" % (what, states))
        return rc

    declared = None

    def fresh(self):
        self.odbc.SQLFreeHandle(3, self.stmt)
        self.stmt = ctypes.c_void_p()
        self.check(self.odbc.SQLAllocHandle(3, self.dbc, ctypes.byref(self.stmt)), (2, self.dbc), "stmt")
        self.prepared = None

    def execute(self, sql, params, raw):
        """params: [(role, obj)]; returns (rows of text, warning states); the first column's (type, size,
        digits) as SQLDescribeCol gives them after the execution in self.described."""
        handle = (3, self.stmt)
        self.odbc.SQLFreeStmt(self.stmt, 0)
        self.odbc.SQLFreeStmt(self.stmt, 3)
        if self.prepared != sql:
            self.check(self.odbc.SQLPrepare(self.stmt, sql.encode(), -3), handle, "prepare")
            self.prepared = sql
        keep = []
        self.declared = None
        for number, (role, obj) in enumerate(params, 1):
            indicator = ctypes.c_long(-1 if obj is None else -3)
            if "id" == role:
                shape = (1, 4, 10, 0)
            elif "described" == raw:
                kind, size, scale, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
                self.check(self.odbc.SQLDescribeParam(self.stmt, number, ctypes.byref(kind), ctypes.byref(size),
                                                      ctypes.byref(scale), ctypes.byref(nullable)), handle,
                           "describe")
                shape = (1, kind.value, size.value, scale.value)
            elif "numeric" == raw:
                value = D(obj) if obj is not None else D(0)
                scale = max(-value.as_tuple().exponent, 0)
                shape = (1, 2, max(digits(value), scale, 1), scale)
            else:
                shape = raw
            if "p" == role:
                self.declared = shape[1:]
            if shape[0] in UNSIGNED_C_TYPES and obj is not None:
                buffer = UNSIGNED_C_TYPES[shape[0]](obj)
                indicator = ctypes.c_long(ctypes.sizeof(buffer))
                length = ctypes.sizeof(buffer)
            elif 8 == shape[0] and obj is not None:
                buffer = ctypes.c_double(obj)
                indicator = ctypes.c_long(8)
                length = 8
            else:
                buffer = ctypes.create_string_buffer(b"" if obj is None else str(obj).encode())
                length = len(buffer)
            keep += [buffer, indicator]
            self.check(self.odbc.SQLBindParameter(self.stmt, number, 1, shape[0], shape[1], ctypes.c_ulong(shape[2]),
                                                  shape[3], ctypes.byref(buffer), ctypes.c_long(length),
                                                  ctypes.byref(indicator)), handle, "bind")
        try:
            rc = self.check(self.odbc.SQLExecute(self.stmt), handle, "execute")
        except pyodbc.Error as error:
            raise pyodbc.Error(error.args[0], "%s (declared %s)" % (error.args[1], self.declared))
        warnings = [state for state, _ in self.states(*handle)] if 1 == rc else []
        columns = ctypes.c_short()
        self.odbc.SQLNumResultCols(self.stmt, ctypes.byref(columns))
        rows = []
        self.described = None
        if columns.value:
            kind, size, scale, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
            name, name_length = ctypes.create_string_buffer(256), ctypes.c_short()
            self.check(self.odbc.SQLDescribeCol(self.stmt, 1, name, 256, ctypes.byref(name_length), ctypes.byref(kind),
                                                ctypes.byref(size), ctypes.byref(scale), ctypes.byref(nullable)),
                       handle, "describe column")
            self.described = (kind.value, size.value, scale.value)
            buffer, indicator = ctypes.create_string_buffer(10000), ctypes.c_long()
            while True:
                rc = self.odbc.SQLFetch(self.stmt)
                if 100 == rc:
                    break
                self.check(rc, handle, "fetch")
                row = []
                for column in range(1, columns.value + 1):
                    rc = self.check(self.odbc.SQLGetData(self.stmt, column, 1, buffer, 10000, ctypes.byref(indicator)),
                                    handle, "get data")
                    if 1 == rc:
                        warnings += ["fetch " + state for state, _ in self.states(*handle)]
                    row.append(None if -1 == indicator.value else buffer.value.decode())
                rows.append(tuple(row))
        self.odbc.SQLFreeStmt(self.stmt, 0)
        return rows, warnings


# ---------------------------------------------------------------- running
_TEXTS = {}


def statement_text(shape, keyspace):
    """One string object for each statement: pyodbc executes its prepared statement again only when given
    the same object."""
    return _TEXTS.setdefault((shape.sql, keyspace), shape.sql.format(pm=keyspace + ".pm", pw=keyspace + ".pw"))


def run_group(dsn, keyspace, mode, binding, cells, progress):
    """Runs the cells of one (mode, binding) in this process: each (shape) on one statement, the values one
    after another (each after the first executes the prepared statement again), then each value on a fresh
    statement. Appends (cell index, outcome) to progress as each ends; outcome: ("rows", rows, warnings) or
    ("error", state, message)."""
    connection_string = "DSN=%s;QueryMode=%s" % (dsn, mode)
    if binding.raw:
        raw = RawCursor(connection_string)
    else:
        connection = pyodbc.connect(connection_string, autocommit=True)
        if "utf8" == binding.encoding:
            connection.setencoding(encoding="utf-8")
    with open(progress, "ab", buffering=0) as out:
        current = None
        for index, cell in cells:
            shape = cell["shape"]
            sql = statement_text(shape, keyspace)
            # A statement of its own for each value's first execution, one for each shape's run of values.
            fresh = not cell["again"] or shape is not current
            current = shape if cell["again"] else None
            pickle.dump(("begin", index), out)
            params = []
            for role in shape.params:
                params.append((role, cell["id"] if "id" == role else cell["obj"] if "p" == role else cell["q"]))
            try:
                if binding.raw:
                    if fresh:
                        raw.fresh()
                    rows, warnings = raw.execute(sql, params, binding.raw)
                    outcome = ("rows", rows, warnings, raw.declared, raw.described)
                else:
                    if fresh:
                        cursor = connection.cursor()
                    if binding.sizes or binding.fast:
                        cursor.setinputsizes([binding.sizes if role != "id" else None for role, _ in params])
                    values = [obj for _, obj in params]
                    if binding.fast:
                        cursor.fast_executemany = True
                        cursor.executemany(sql, [values])
                        outcome = ("rows", [], [])
                    else:
                        cursor.execute(sql, values)
                        outcome = ("rows", [tuple(row) for row in cursor.fetchall()] if cursor.description else [],
                                   [])
            except pyodbc.Error as error:
                state = error.args[0] if error.args else "?"
                # pyodbc's own refusals (its buffers, its numeric conversion) carry no SQLSTATE of the driver.
                kind = "error" if re.match(r"^[0-9A-Z]{5}$", state) and "[Orvel]" in str(error) else "client"
                outcome = (kind, state, str(error)[:300], raw.declared if binding.raw else None)
            except (OverflowError, TypeError, ValueError, decimal.DecimalException) as error:
                outcome = ("client", type(error).__name__, str(error)[:200])
            pickle.dump((index, outcome), out)


def run_in_children(dsn, keyspace, groups, jobs):
    """Runs each group's cells in a child of its own (jobs at once); a child the client ends (a crash in
    pyodbc) is resumed after the cell it ended on, which is reported as "crash". Returns {index: outcome}."""
    folder = tempfile.mkdtemp(prefix="orvel-matrix-")
    outcomes = {}
    pending = [(n, group, 0) for n, group in enumerate(groups)]
    running = {}
    while pending or running:
        while pending and len(running) < jobs:
            n, (mode, binding, cells), start = pending.pop(0)
            progress = os.path.join(folder, "%d" % n)
            pid = os.fork()
            if 0 == pid:
                code = 0
                try:
                    run_group(dsn, keyspace, mode, binding, cells[start:], progress)
                except BaseException:
                    traceback.print_exc()
                    code = 3
                finally:
                    sys.stdout.flush()
                    sys.stderr.flush()
                    os._exit(code)
            running[pid] = (n, (mode, binding, cells), progress)
        pid, status = os.wait()
        n, group, progress = running.pop(pid)
        begun, done = None, set()
        with open(progress, "rb") as results:
            while True:
                try:
                    entry = pickle.load(results)
                except (EOFError, pickle.UnpicklingError):
                    break
                if "begin" == entry[0]:
                    begun = entry[1]
                else:
                    outcomes[entry[0]] = entry[1]
                    done.add(entry[0])
        cells = group[2]
        if begun is not None and begun not in outcomes:
            outcomes[begun] = ("crash", "status %d" % status, "the client process ended")
            position = [index for index, _ in cells].index(begun) + 1
            if position < len(cells):
                pending.append((n, group, position))
        elif 0 != status:
            for index, _ in cells:
                outcomes.setdefault(index, ("crash", "status %d" % status, "the child ended before the cell"))
    shutil.rmtree(folder, ignore_errors=True)
    return outcomes


# ---------------------------------------------------------------- judging
def number_of(read):
    if isinstance(read, bool):
        return D(int(read))
    if isinstance(read, (int, float, D)):
        return D(read)
    if isinstance(read, str):
        try:
            return D(read.strip())
        except decimal.InvalidOperation:
            return None
    return None


def close_to(read, expected):
    """Equal, or within two units in the last place of the binary64 nearest expected."""
    if read == expected:
        return True
    return abs(read - expected) <= 2 * D(math.ulp(float(expected)))


def judge_value(expect, read):
    """None when read meets expect, else the fault's name."""
    kind = expect[0]
    if "null" == kind:
        return None if read is None else "not NULL"
    if read is None:
        return "NULL"
    if "text" == kind:
        return None if read == expect[1] else "other text"
    if "text of" == kind:
        return judge_value(expect[1], read) if isinstance(read, str) else "not text"
    number = number_of(read)
    if number is None:
        return "empty text" if "" == read else "not a number"
    value = expect[1]
    if "exact" == kind or "exact or 22003" == kind:
        if number == value:
            return None
        return fault_name(number, value)
    if "approx" == kind or "approx or 22003" == kind:
        return None if close_to(number, value) else fault_name(number, value)
    if "double" == kind:
        return None if float(number) == value else fault_name(number, D(value))
    return "?"


def fault_name(read, expected):
    """A coarse name of how read differs from expected."""
    if expected != 0 and abs(read) > 1000 * abs(expected) + 1000:
        return "other magnitude"
    for places in range(0, 40):
        if -expected.as_tuple().exponent <= places:
            break
        if read == expected.quantize(D(1).scaleb(-places), rounding=decimal.ROUND_DOWN, context=EXACT):
            return "cut to scale %d" % places
        if read == round_half_away(expected, places):
            return "rounded to scale %d" % places
    if abs(read - expected) <= abs(expected) * D(2) ** -50:
        return "binary64 rounding"
    return "other value"


FLOAT_MAX = D(struct.unpack("<f", bytes.fromhex("ffff7f7f"))[0])
INTEGER_TYPES = {4: 2 ** 31, 5: 2 ** 15, -5: 2 ** 63, -6: 2 ** 7}
TEXT_TYPES = {1, 12, -1, -8, -9, -10}
APPROXIMATE_TYPES = {6, 7, 8}


def declared_refuses(declared, cell, state):
    """ODBC converts a value to the SQL type the application declared for it: 22003 where the value does not
    fit (an integer type's range, the p - s whole digits of DECIMAL(p,s)), 22001, 22003 or 22018 for a
    fraction into an integer type (22001 is fractional truncation in ODBC's character-to-numeric
    conversions, whether the value is then compared or stored), 22001 for text longer than a declared
    VARCHAR(n)."""
    value = cell["value"]
    if declared is None or value is None:
        return False
    kind, size, scale = declared
    if kind in INTEGER_TYPES:
        return state in ("22001", "22003", "22018") and not (whole(value) and -INTEGER_TYPES[kind] <= value < INTEGER_TYPES[kind])
    if kind in (2, 3):
        return "22003" == state and max(value.adjusted() + 1, 0) > size - scale
    if kind in TEXT_TYPES:
        return "22001" == state and len(cell["text"]) > size
    return False


def beyond_declared(binding, value):
    """An unsigned C integer past the signed range of the integer type it is declared as: ODBC converts it to
    that type first, and Cassandra's integers are signed (22003 wherever it stands). A C bit's byte other than
    0 and 1 is no bit (22003 whatever it is declared as)."""
    raw = binding.raw
    if value is None or not isinstance(raw, tuple) or raw[0] not in UNSIGNED_C_TYPES:
        return False
    if -7 == raw[0]:
        return value > 1
    return raw[1] in INTEGER_TYPES and value >= INTEGER_TYPES[raw[1]]


def binary_expectations(shape, binding, value, q_value):
    """For a value bound as a double (text declared SQL_DOUBLE among them) where it is read, the
    expectations over the binary64 values of the operands, and over the decimals those doubles read as
    (their shortest round-trip text): arithmetic on the double the application bound is as right as
    arithmetic on the text it was written from, ROUND of 2.675 is 2.68 (as SQLite rounds it), and a
    double declared as text is the text ODBC's conversion writes."""
    if not binding.approximate or shape.write or value is None:
        return []
    found = []
    for read in (lambda x: D(float(x)), lambda x: D(repr(float(x)))):
        try:
            found.append(shape.oracle(read(value), None if q_value is None else read(q_value), True))
        except Skip:
            pass
    return found


def judge(cell, outcome, stored_rows):
    """None, "skip" or (fault, detail)."""
    verdict = judge_against(cell, cell["expect"], outcome, stored_rows)
    if verdict not in (None, "skip") and any(judge_against(cell, other, outcome, stored_rows) is None
                                             for other in cell["binary"]):
        return None
    return verdict


def judge_against(cell, expect, outcome, stored_rows):
    shape, binding = cell["shape"], cell["binding"]
    if "crash" == outcome[0]:
        return "crash", outcome[2]
    if "client" == outcome[0]:
        return "skip"  # pyodbc refused to bind it: nothing reached the driver
    declared = outcome[3] if len(outcome) > 3 else None
    if shape.takes_any and "described" == binding.raw:
        declared = None  # described to take any value: its description refuses none
    if binding.sizes:
        declared = binding.sizes
    elif binding.raw and not isinstance(binding.raw, str):
        declared = binding.raw[1:]
    elif binding.fast and binding.text and shape.name in ("VALUES " + str(shape.write), "SET " + str(shape.write)):
        # fast_executemany declares what SQLDescribeParam gives: the column's type.
        declared = {"int": (4, 10, 0), "bigint": (-5, 19, 0)}.get(CQL_TYPES.get(shape.write))
    if declared and declared[0] in APPROXIMATE_TYPES and not binding.approximate:
        return "skip"  # described as a double: the application's value became one
    if "error" == outcome[0]:
        state, message = outcome[1], outcome[2]
        if "error" == expect[0] and (state.startswith(expect[1]) or "22003" in message):
            return None
        if "22003" == state and len(expect) > 1 and isinstance(expect[1], D) and digits(expect[1]) > 72:
            return None  # beyond the exact numbers' 72 digits
        if "22003" == state and expect[0] in ("exact or 22003", "approx or 22003"):
            return None
        if "22003" == state and "rows" == expect[0] and len(expect) > 2:
            return None  # a value computed on the way needs more than 72 digits
        if "22003" == state and "int" == binding.name and abs(cell["value"]) * 3 >= 2 ** 63:
            return None  # integers compute as BIGINT
        if declared_refuses(declared, cell, state):
            return None
        if "22003" == state and shape.rows and re.search(r"\br [=<>]", shape.sql) and cell["value"] is not None \
                and abs(cell["value"]) > FLOAT_MAX:
            return None  # REAL beside any number compares as REAL: a value beyond its range is 22003
        return "error %s" % state, message
    if "error" == expect[0]:
        return "no error (%s expected)" % expect[1], repr(outcome[1])[:200]
    rows, warnings = outcome[1], outcome[2]
    if shape.write:
        read = stored_rows.get(cell["id"], "missing")
        if "missing" == read:
            return "row not written", ""
        if "text" == expect[0]:
            if binding.text and not binding.approximate:
                fault = None if read == cell["text"] else "other text"
            else:
                value = cell["value"]
                number = number_of(read)
                fault = None if number is not None and (float(number) == float(value) if binding.approximate
                                                        else number == value) else "not the number"
        else:
            fault = judge_value(expect, read)
        if fault is None and binding.raw and 3 == len(expect) and "01S07" not in warnings:
            fault = "no 01S07"
        return None if fault is None else (fault, "stored %r" % (read,))
    if shape.rows:
        ids = sorted(row[0] for row in rows)
        ids = sorted(int(i) for i in ids) if all(i is not None for i in ids) else ids
        return None if ids == expect[1] else ("wrong rows", "rows %r" % (ids,))
    if len(rows) != 1:
        return "row count %d" % len(rows), repr(rows)[:100]
    fault = judge_value(expect, rows[0][0])
    described = outcome[4] if len(outcome) > 4 else None
    if fault is None and described and described[0] in (2, 3) and rows[0][0] is not None:
        # SQLDescribeCol after the execution describes the digits delivered.
        scale = max(-D(rows[0][0]).as_tuple().exponent, 0)
        if scale > described[2]:
            return "described scale %d" % described[2], "read %r" % (rows[0][0],)
    if fault is None and binding.raw and any(w.startswith("fetch 01S07") for w in warnings):
        fault = "01S07 at fetch"
    return None if fault is None else (fault, "read %r" % (rows[0][0],))


# ---------------------------------------------------------------- the matrix
def make_cells(args, keyspace):
    chosen_shapes = [s for s in shapes() + (open_shapes() if args.open else []) if re.search(args.shape, s.name)]
    chosen_bindings = [b for b in bindings() if re.search(args.binding, b.name)]
    values = [v for v in VALUES if re.search(args.value, v)]
    groups, cells = [], []
    next_id = [1]
    for mode in args.mode:
        for binding in chosen_bindings:
            if "2" == mode and not binding.native:
                continue  # QueryMode 2: the bindings of pyodbc's own
            group = []
            for shape in chosen_shapes:
                if (binding.fast and not shape.write) or (binding.reads and shape.write):
                    continue
                if shape.text_only and not (binding.text and not binding.approximate):
                    continue
                objects = []
                for text in ([None] if binding.null else values):
                    try:
                        obj = None if binding.null else binding.make(text)
                    except Skip:
                        continue
                    if binding.null is False and any(obj == other and type(obj) == type(other)
                                                     and str(obj) == str(other) for other in objects):
                        continue
                    objects.append(obj)
                q = None
                if "q" in shape.params:
                    q = binding.make(str(SECOND.get(binding.name, "0.25"))) if not binding.null else None
                # Every value again after another on one statement; the first executions of pyodbc's own
                # bindings in QueryMode 0.
                for again in ((False,) if binding.null else (True, False) if binding.native and "0" == mode
                              else (True,)):
                    for obj in objects:
                        value = binding.value(obj)
                        q_value = binding.value(q) if q is not None else None
                        try:
                            expect = shape.oracle(value, q_value, binding.approximate)
                        except Skip:
                            continue
                        if beyond_declared(binding, value):
                            expect = ("error", "22003")
                        cell = {"shape": shape, "binding": binding, "mode": mode, "obj": obj, "q": q,
                                "value": value, "text": None if obj is None else str(obj), "again": again,
                                "expect": expect, "id": next_id[0], "binary": binary_expectations(
                                    shape, binding, value, q_value)}
                        next_id[0] += 1
                        cell["previous"] = group[-1][1]["text"] if again and group and \
                            group[-1][1]["shape"] is shape else None
                        index = len(cells)
                        cells.append(cell)
                        group.append((index, cell))
            if group:
                groups.append((mode, binding, group))
    return groups, cells


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dsn")
    parser.add_argument("keyspace")
    parser.add_argument("--shape", default="", help="a regular expression the shapes' names match")
    parser.add_argument("--binding", default="", help="a regular expression the bindings' names match")
    parser.add_argument("--value", default="", help="a regular expression the values' texts match")
    parser.add_argument("--mode", default=["0", "2"], nargs="+", choices=["0", "2"])
    parser.add_argument("--examples", type=int, default=2, help="examples printed for each fault")
    parser.add_argument("--jobs", type=int, default=3, help="groups run at once")
    parser.add_argument("--list", action="store_true", help="list the shapes and bindings, run nothing")
    parser.add_argument("--open", action="store_true", help="also the shapes of faults not fixed yet")
    args = parser.parse_args()
    if args.list:
        print("shapes: " + " | ".join(s.name for s in shapes()))
        print("open shapes (--open): " + " | ".join(s.name for s in open_shapes()))
        print("bindings: " + " | ".join(b.name for b in bindings()))
        return
    started = time.time()
    keyspace = args.keyspace
    cluster, session = keyspace_session(keyspace)
    columns = ", ".join("%s %s" % (c, CQL_TYPES[c]) for c in COLUMNS)
    for table in ("pm", "pw"):
        session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
        session.execute("CREATE TABLE %s.%s (id int PRIMARY KEY, %s)" % (keyspace, table, columns))
    insert = session.prepare("INSERT INTO %s.pm (id, %s) VALUES (?, %s)" % (keyspace, ", ".join(COLUMNS),
                                                                          ", ".join("?" * len(COLUMNS))))
    execute_concurrent_with_args(session, insert, ROWS, raise_on_first_error=True)
    groups, cells = make_cells(args, keyspace)
    before = session.prepare("INSERT INTO %s.pw (id) VALUES (?)" % keyspace)
    execute_concurrent_with_args(session, before, [(c["id"],) for c in cells if c["shape"].before],
                                 concurrency=100, raise_on_first_error=True)
    print("cells: %d (%d groups of mode and binding)" % (len(cells), len(groups)))
    sys.stdout.flush()
    outcomes = run_in_children(args.dsn, keyspace, groups, args.jobs)
    stored_rows = collections.defaultdict(dict)
    for row in session.execute("SELECT * FROM %s.pw" % keyspace):
        for column in COLUMNS:
            stored_rows[column][row.id] = getattr(row, column)
    cluster.shutdown()
    failures = collections.defaultdict(list)
    skipped = 0
    for index, cell in enumerate(cells):
        outcome = outcomes.get(index, ("crash", "", "no outcome"))
        verdict = judge(cell, outcome, stored_rows[cell["shape"].write] if cell["shape"].write else None)
        if "skip" == verdict:
            skipped += 1
        elif verdict:
            failures[(cell["shape"].name, cell["binding"].name, verdict[0])].append((cell, verdict[1]))
    failing = sum(len(v) for v in failures.values())
    for (shape, binding, fault), found in sorted(failures.items()):
        print("FAIL %-28s | %-26s | %-22s | %d" % (shape, binding, fault, len(found)))
        for cell, detail in found[:args.examples]:
            expect = cell["expect"]
            print("    mode %s %s %r%s: expected %s %s, %s" % (
                cell["mode"], "again after %r," % cell["previous"] if cell["again"] and cell["previous"] else
                "first", cell["obj"], "" if cell["q"] is None else " q %r" % (cell["q"],), expect[0],
                "" if len(expect) < 2 else expect[1], detail))
    for title, key in (("fault", 2), ("binding", 1)):
        totals = collections.Counter()
        for group, found in failures.items():
            totals[group[key]] += len(found)
        if totals:
            print("failing cells by %s: %s" % (title, ", ".join("%s %d" % item for item in totals.most_common())))
    print("cells: %d, not judged: %d, failing cells: %d, %.0f s" % (len(cells), skipped, failing,
                                                                     time.time() - started))
    print("done")


if __name__ == "__main__":
    main()
