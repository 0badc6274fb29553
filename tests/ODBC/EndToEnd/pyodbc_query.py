"""Runs a query with parameters through pyodbc and the test driver.

Usage: pyodbc_query.py DSN. Prints one line per row, cells joined by "|".
"""
import sys

import pyodbc

connection = pyodbc.connect("DSN=" + sys.argv[1], autocommit=True)
cursor = connection.cursor()
cursor.execute("INSERT INTO canned VALUES (?, ?)", 7, "seven")
print("inserted", cursor.rowcount)
for row in cursor.execute("SELECT ?, ? FROM echo", 7, "sieben"):
    print("echo", "|".join(str(cell) for cell in row))
for row in cursor.execute("SELECT id, ratio, label FROM canned"):
    print("|".join("NULL" if cell is None else str(cell) for cell in row[:3]))
connection.close()
