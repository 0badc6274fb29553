"""Reads long text and blob values through pyodbc and the driver in CQL mode,
which reads them with SQLGetData in pieces, and prints "same" or "differs"
for each value and way of reading it, then "done".

Usage: pyodbc_long_values.py DSN KEYSPACE
"""
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
cursor = connection.cursor()
cursor.execute("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
               " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
cursor.execute("DROP TABLE IF EXISTS " + keyspace + ".long_values")
cursor.execute("CREATE TABLE " + keyspace + ".long_values (k int PRIMARY KEY, t text, b blob)")
values = {}
key = 0
# A character of each UTF-8 length at every position around the pieces
# pyodbc reads (its first buffer and the ones after).
for character in ("\u00e9", "\u20ac", "\U0001F600"):
    for position in list(range(1015, 1030)) + list(range(2040, 2054)) + list(range(4085, 4100)):
        values[key] = "a" * position + character + "b" * 5000 + character + "c"
        key += 1
values[key] = "x\u00e9y\u20acz\U0001F600" * 150000
key += 1
values[key] = ""
for k, text in values.items():
    # CQL text takes no parameters: literals.
    cursor.execute("INSERT INTO %s.long_values (k, t, b) VALUES (%d, '%s', 0x%s)"
                   % (keyspace, k, text, text.encode("utf-8").hex()))
for label, decoding in (("wide", None), ("narrow", "utf-8")):
    if decoding is not None:
        connection.setdecoding(pyodbc.SQL_WCHAR, encoding=decoding, ctype=pyodbc.SQL_CHAR)
        connection.setdecoding(pyodbc.SQL_CHAR, encoding=decoding, ctype=pyodbc.SQL_CHAR)
    for k, text in values.items():
        row = cursor.execute("SELECT t, b FROM %s.long_values WHERE k = %d" % (keyspace, k)).fetchone()
        print("%s text %d %s" % (label, k, "same" if row[0] == text else "differs"))
        print("%s blob %d %s" % (label, k, "same" if bytes(row[1]) == text.encode("utf-8") else "differs"))
print("done")
connection.close()
