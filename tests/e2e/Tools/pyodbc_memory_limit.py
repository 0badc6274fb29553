"""The driver's MemoryManagerMemoryLimit bounds the engine's temporary tables:
an ORDER BY of 20,000 rows (about 1.5 MB of values) in SQL mode (QueryMode 0)
runs in a process whose driver settings give a limit of 1 MB, and in one with
the default limit. Prints per run "limit: outcome", the outcome being whether
the rows came in the order Python sorts them and whether the process wrote a
swap file while the query ran; then "done".

Usage: pyodbc_memory_limit.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import os
import random
import sys

from tools_support import load_table, use_memory_limit, written_bytes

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
print("done")
