"""A statement pyodbc keeps prepared (SQL mode, QueryMode 0) while another
client (the Python Cassandra client) makes its table anew with v of another
type, executed at once after each change: it answers the new value with the
new description, or says that the table changed and answers at the next
execution; never the old plan's reading of the new value. Prints one
"name: outcome" line per check, then "done".

Usage: pyodbc_replan.py DSN KEYSPACE
"""
import sys

import pyodbc

from tools_support import keyspace_session

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".replan_churn"
# (CQL type, literal, the value pyodbc gives)
GENERATIONS = [("text", "'16000'", "16000"), ("int", "16000", 16000), ("bigint", "5000000000", 5000000000),
               ("double", "2.5", 2.5), ("text", "'x'", "x"), ("int", "7", 7)] * 3

cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s" % table)
session.execute("CREATE TABLE %s (id int PRIMARY KEY, v text)" % table)
session.execute("INSERT INTO %s (id, v) VALUES (1, 'a')" % table)
cursor = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True).cursor()
query = "SELECT id, v FROM %s WHERE id = ?" % table
print("first: %r" % (cursor.execute(query, 1).fetchall()[0][1],))

wrong = []
unexplained = []
retried = 0
for cql_type, literal, expected in GENERATIONS:
    session.execute("DROP TABLE %s" % table)
    session.execute("CREATE TABLE %s (id int PRIMARY KEY, v %s)" % (table, cql_type))
    session.execute("INSERT INTO %s (id, v) VALUES (1, %s)" % (table, literal))
    for attempt in range(2):
        try:
            rows = cursor.execute(query, 1).fetchall()
        except pyodbc.Error as error:
            if attempt == 0 and "changed since the statement was prepared" in str(error):
                retried += 1
                continue
            unexplained.append((cql_type, str(error)))
            break
        described = cursor.description[1][1]
        if rows[0][1] != expected or described is not type(expected):
            wrong.append((cql_type, rows[0][1], described))
        break
cluster.shutdown()
print("wrong answers: %r" % (wrong,))
print("other errors: %r" % (unexplained,))
print("retried at most once per change: %s" % (retried <= len(GENERATIONS)))
print("done")
