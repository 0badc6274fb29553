"""A pyodbc application in SQL mode (QueryMode 0): a table made through the
driver's CREATE TABLE, writes with "?" parameters, queries, and DROP TABLE.
Prints one "name: outcome" line per step, then "done".

Usage: pyodbc_sql_mode.py DSN KEYSPACE
"""
import decimal
import sys

import pyodbc

dsn, keyspace = sys.argv[1], sys.argv[2]
cql = pyodbc.connect("DSN=%s;QueryMode=1" % dsn, autocommit=True)
cql.cursor().execute("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                     " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
cql.cursor().execute("DROP TABLE IF EXISTS %s.sqlmode" % keyspace)
cql.close()

connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
cursor = connection.cursor()
table = keyspace + ".sqlmode"


def rows(sql, *parameters):
    cursor.execute(sql, *parameters)
    return ",".join("(%s)" % " ".join(str(value) for value in row) for row in cursor.fetchall())


def step(name, action):
    try:
        print("%s: %s" % (name, action()))
    except pyodbc.Error as error:
        print("%s: error %s" % (name, error))


step("create", lambda: cursor.execute(
    "CREATE TABLE %s (k int, c int, v text, PRIMARY KEY (k, c))" % table).rowcount)
step("insert", lambda: cursor.execute("INSERT INTO %s (k, c, v) VALUES (?, ?, ?)" % table, 1, 0, "a").rowcount)


def write_many(fast, k):
    cursor.fast_executemany = fast
    cursor.executemany("INSERT INTO %s (k, c, v) VALUES (?, ?, ?)" % table,
                       [(k, c, "v%d" % c) for c in range(1, 6)])
    return rows("SELECT c, v FROM %s WHERE k = ? ORDER BY c" % table, k)


step("executemany slow", lambda: write_many(False, 2))
step("executemany fast", lambda: write_many(True, 3))
step("count", lambda: rows("SELECT COUNT(*) FROM %s" % table))
step("update", lambda: cursor.execute("UPDATE %s SET v = ? WHERE k = ? AND c = ?" % table, "new", 2, 3).rowcount)
step("updated", lambda: rows("SELECT v FROM %s WHERE k = 2 AND c = 3" % table))
step("delete", lambda: cursor.execute("DELETE FROM %s WHERE k = ? AND c > ?" % table, 3, 2).rowcount)
step("group", lambda: rows("SELECT k, COUNT(*) FROM %s GROUP BY k ORDER BY k" % table))
step("join", lambda: rows("SELECT a.c, a.v, b.v FROM %s a JOIN %s b ON a.c = b.c "
                          "WHERE a.k = 2 AND b.k = ? ORDER BY a.c" % (table, table), 3))


# An empty string is a value; a parameter selects what its literal selects.
def written_text():
    reader = pyodbc.connect("DSN=%s;QueryMode=1" % dsn, autocommit=True)
    value = reader.cursor().execute("SELECT v FROM %s WHERE k = 9 AND c = 0" % table).fetchone()[0]
    reader.close()
    return repr(value)


step("empty insert", lambda: cursor.execute("INSERT INTO %s (k, c, v) VALUES (?, ?, ?)" % table, 9, 0, "").rowcount)
step("empty read back", written_text)
step("empty compare", lambda: rows("SELECT COUNT(*) FROM %s WHERE v = ?" % table, ""))
step("fraction as float", lambda: rows("SELECT COUNT(*) FROM %s WHERE c = ?" % table, 2.5))
step("fraction as decimal", lambda: rows("SELECT COUNT(*) FROM %s WHERE c = ?" % table, decimal.Decimal("2.5")))
step("fraction as text", lambda: rows("SELECT COUNT(*) FROM %s WHERE c = ?" % table, "2.5"))


# A CAST to shorter text gives the whole cut value: pyodbc takes 01004 for a
# short buffer and would drop its last character.
def cast_cut():
    cursor.execute("INSERT INTO %s (k, c, v) VALUES (?, ?, ?)" % table, 8, 0, "trail ")
    return repr(tuple(cursor.execute(
        "SELECT CAST('abcdef' AS VARCHAR(3)), CAST('abcdef' AS VARCHAR(1)), CAST(v AS CHAR(4)), "
        "CAST(v AS VARCHAR(5)) FROM %s WHERE k = 8 AND c = 0" % table).fetchone()))


step("cast cut", cast_cut)


# QueryMode 2 runs what SQL refused as CQL and says so on the execution
# (01000); its values go into the text: a marker is refused (pyodbc counts
# the markers SQLNumParams gives, none, and refuses the value itself).
def ran_as_cql():
    fallback = pyodbc.connect("DSN=%s;QueryMode=2" % dsn, autocommit=True).cursor()
    fallback.execute("SELECT c, writetime(v) FROM %s WHERE k = 8 AND c = 0" % table)
    count = len(fallback.fetchall())
    said = any("ran as CQL" in str(message) for message in fallback.messages)
    try:
        fallback.execute("SELECT c, writetime(v) FROM %s WHERE k = ? AND c = 0" % table, 8)
        marker = "ran"
    except pyodbc.Error:
        marker = "refused"
    return "rows %d, said %s, marker %s" % (count, said, marker)


step("ran as cql", ran_as_cql)
step("drop", lambda: cursor.execute("DROP TABLE %s" % table).rowcount)
print("done")
connection.close()
