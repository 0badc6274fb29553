"""The driver's MemoryManagerMemoryLimit bounds the engine's temporary tables:
an ORDER BY of 20,000 rows (about 1.5 MB of values) in SQL mode (QueryMode 0)
runs in a process whose driver settings give a limit of 1 MB, and in one with
the default limit. Prints per run "limit: outcome", the outcome being whether
the rows came in the order Python sorts them and whether the process wrote a
swap file while the query ran.

Then GROUP BY over 50,000 rows (about 2.5 MB to sort) at the same two
limits: into 100 groups, which fit 1 MB, and into 20,000 groups, which do not.
Prints per query and limit "group N limit: outcome", the outcome being
whether the groups are SQLite's on the same rows and whether the process
wrote a swap file; then "done".

Usage: pyodbc_memory_limit.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import decimal
import os
import random
import sqlite3
import sys

from tools_support import load_table, results_per_mode, use_memory_limit, written_bytes

dsn, keyspace = sys.argv[1], sys.argv[2]
generator = random.Random(8080)
rows = [(i, "".join(generator.choice("abcdefghij") for _ in range(40 + generator.randrange(40))))
        for i in range(20000)]

load_table(keyspace, "words", "id int PRIMARY KEY, word text", rows)
expected = sorted(word for _, word in rows)



def sort_in_child(limit):
    """Runs the ORDER BY in a child process whose driver reads the given limit (None: no settings file)."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if 0 == pid:
        os.close(read_end)
        outcome = "error"
        try:
            use_memory_limit(limit)
            import pyodbc
            connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
            cursor = connection.cursor()
            before = written_bytes()
            cursor.execute("SELECT word FROM %s.words ORDER BY word" % keyspace)
            words = [row[0] for row in cursor.fetchall()]
            written = written_bytes() - before
            connection.close()
            outcome = "%s, %s" % ("in order" if words == expected else "%d rows out of order" % len(words),
                                  "swapped" if written >= (256 << 10) else "no swap")
        except Exception as error:  # reported to the parent
            outcome = "error %s" % error
        finally:
            os.write(write_end, outcome.encode())
            os._exit(0)
    os.close(write_end)
    answer = b""
    while True:
        part = os.read(read_end, 4096)
        if not part:
            break
        answer += part
    os.close(read_end)
    os.waitpid(pid, 0)
    return answer.decode()


print("1 MB: %s" % sort_in_child(1))
print("default: %s" % sort_in_child(None))

# Quarter values keep every sum of doubles exact in any order.
facts = [(i, None if 0 == i % 1000 else i % 100, "w%d" % (i * 7 % 20000),
          None if 0 == i % 17 else generator.randrange(-1000, 1000),
          generator.randrange(-4000, 4000) / 4.0) for i in range(50000)]
load_table(keyspace, "facts", "id int PRIMARY KEY, g int, t text, x int, y double", facts)
database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE facts (id INTEGER, g INTEGER, t TEXT, x INTEGER, y DOUBLE)")
database.executemany("INSERT INTO facts VALUES (?, ?, ?, ?, ?)", facts)
groupings = [("100", "SELECT g, COUNT(*), SUM(x), AVG(y), MIN(x), MAX(y) FROM {ks}facts GROUP BY g"),
             ("20000", "SELECT t, COUNT(x), SUM(y), MAX(x) FROM {ks}facts GROUP BY t")]


def normal(value):
    """Numbers as float (the driver may answer a SUM as DECIMAL or BIGINT)."""
    if isinstance(value, (decimal.Decimal, int)) and not isinstance(value, bool):
        return float(value)
    return value


modes = [("1 MB", 1), ("default", None)]
results = results_per_mode(dsn, modes, [sql.format(ks=keyspace + ".") for _, sql in groupings], normal)
for name, _ in modes:
    for (groups, sql), answer in zip(groupings, results[name] or [("no result", False)] * len(groupings)):
        rows, wrote = answer
        expected = [tuple(normal(v) for v in row) for row in database.execute(sql.format(ks=""))]
        same = (not isinstance(rows, str)) and sorted(rows, key=repr) == sorted(expected, key=repr)
        print("group %s %s: %s, %s" % (groups, name, "as sqlite" if same else "differs: %.200s" % (rows,),
                                       "swapped" if wrote else "no swap"))
print("done")
