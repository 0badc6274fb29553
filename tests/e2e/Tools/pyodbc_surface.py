"""What pyodbc applications do that the driver must answer soundly, in CQL
mode; prints one "name: outcome" line per check, then "done".

Usage: pyodbc_surface.py DSN KEYSPACE
"""
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
cursor = connection.cursor()
cursor.execute("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
               " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
cursor.execute("DROP TABLE IF EXISTS " + keyspace + ".surface")
cursor.execute("CREATE TABLE " + keyspace + ".surface (k int PRIMARY KEY, v text)")
for k in range(3):
    cursor.execute("INSERT INTO %s.surface (k, v) VALUES (%d, 'v%d')" % (keyspace, k, k))


def check(name, action):
    try:
        print("%s: %s" % (name, action()))
    except pyodbc.Error as error:
        print("%s: error %s" % (name, error))


def cancel_then_execute():
    cursor.execute("SELECT k FROM %s.surface" % keyspace)
    cursor.fetchone()
    cursor.cancel()
    cursor.execute("SELECT k FROM %s.surface" % keyspace)
    return "rows %d" % len(cursor.fetchall())


check("cancel then execute", cancel_then_execute)
check("dbms name", lambda: connection.getinfo(pyodbc.SQL_DBMS_NAME))
check("procedures", lambda: "rows %d" % len(cursor.procedures().fetchall()))
check("type order", lambda: "sorted" if [row.data_type for row in cursor.getTypeInfo().fetchall()] == sorted(
    row.data_type for row in cursor.getTypeInfo().fetchall()) else "unsorted")
check("unique statistics", lambda: ",".join(row.column_name for row in cursor.statistics(
    "surface", schema=keyspace, unique=True).fetchall()))
check("best row id", lambda: ",".join(row.column_name for row in cursor.rowIdColumns(
    "surface", schema=keyspace).fetchall()))
print("done")
connection.close()
