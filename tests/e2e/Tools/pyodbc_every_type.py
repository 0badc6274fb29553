"""Creates a table of every Cassandra type through pyodbc and the driver in
CQL mode, then prints each row as "name=repr" cells joined by "|".

Usage: pyodbc_every_type.py DSN KEYSPACE
"""
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
cursor = connection.cursor()
cursor.execute("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
               " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
cursor.execute("CREATE TYPE IF NOT EXISTS " + keyspace + ".point (x int, y int)")
cursor.execute("DROP TABLE IF EXISTS " + keyspace + ".every_type")
cursor.execute("CREATE TABLE " + keyspace + ".every_type (k int PRIMARY KEY, c_ascii ascii, "
               "c_bigint bigint, c_blob blob, c_boolean boolean, c_date date, c_decimal decimal, "
               "c_double double, c_float float, c_inet inet, c_smallint smallint, c_text text, "
               "c_time time, c_timestamp timestamp, c_timeuuid timeuuid, c_tinyint tinyint, c_uuid uuid, "
               "c_varint varint, c_list list<text>, c_map map<int, boolean>, c_udt frozen<point>)")
cursor.execute("INSERT INTO " + keyspace + ".every_type (k, c_ascii, c_bigint, c_blob, c_boolean, c_date, "
               "c_decimal, c_double, c_float, c_inet, c_smallint, c_text, c_time, c_timestamp, c_timeuuid, "
               "c_tinyint, c_uuid, c_varint, c_list, c_map, c_udt) VALUES (1, 'abc', 42, 0x0102ff, false, "
               "'1999-12-31', -0.5, 1.5, 0.25, '::1', 7, 'Grüße', '01:02:03', '2020-05-06 07:08:09.010+0000', "
               "50554d6e-29bb-11e5-b345-feff819cdc9f, 5, 00000000-0000-0000-0000-000000000001, -12345678901234567890, "
               "['x', 'y'], {1: true}, {x: 1, y: -2})")
cursor.execute("INSERT INTO " + keyspace + ".every_type (k) VALUES (2)")
cursor.execute("SELECT * FROM " + keyspace + ".every_type")
names = [column[0] for column in cursor.description]
for row in sorted(cursor.fetchall(), key=lambda r: r[0]):
    print("|".join(name + "=" + repr(cell) for name, cell in zip(names, row)))
connection.close()
