"""pyodbc 5 with connection.decimal_mode = "text" reads decimals whose text
runs to thousands of characters whole, in every query mode: pyodbc reads a
long value piece by piece, and the driver's pieces of a decimal's text join
to the number Cassandra holds (compared with Python's decimal). A decimal
whose text is longer than its column's display size (8264 characters) is
22003 for its row, the other rows read.

Prints "mode M key K: exact", "mode M key K: 22003" or what differs, then
"done".

Usage: pyodbc5_long_decimal_text.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

from tools_support import load_table

D = decimal.Decimal
# Python's own limit on converting long integers to and from text.
sys.set_int_max_str_digits(0)
VALUES = {
    1: D("-1E-8000"),
    2: D("1E+8000"),
    3: D("-" + "123456789" * 11 + "." + "987654321" * 11),
    4: D("1.5"),
    5: D("9" * 9000),
}


def main():
    dsn, keyspace = sys.argv[1:3]
    load_table(keyspace, "long_text", "id int PRIMARY KEY, d decimal", sorted(VALUES.items()))
    for mode in (0, 1, 2):
        connection = pyodbc.connect("DSN=%s;QueryMode=%d" % (dsn, mode), autocommit=True)
        connection.decimal_mode = "text"
        cursor = connection.cursor()
        for key, value in sorted(VALUES.items()):
            try:
                row = cursor.execute("SELECT d FROM %s.long_text WHERE id = %d" % (keyspace, key)).fetchone()
                got = D(str(row[0]))
                outcome = "exact" if got == value else "differs: %s..." % str(row[0])[:40]
            except pyodbc.Error as error:
                outcome = error.args[0]
            print("mode %d key %d: %s" % (mode, key, outcome), flush=True)
        connection.close()
    print("done")


if __name__ == "__main__":
    main()
