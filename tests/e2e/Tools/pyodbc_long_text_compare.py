"""Sorts, DISTINCT, grouping and UNION over long values (LONGVARCHAR,
WLONGVARCHAR and LONGVARBINARY results: a UNION's text column, COALESCE,
CASE, CONCAT, a conversion to long binary) in SQL mode (QueryMode 0), held
against SQLite on the same rows. Pairs of values agree on their first 256
UTF-8 bytes and more, and differ only in their last character (ASCII and
two-byte text, and bytes). Every value is stored COPIES times, so that with
a small MemoryManagerMemoryLimit the sorts spill. The queries run in a child
process with the default limit and in one with a limit of 1 MB. Prints per
mode and query "mode name: same" or "mode name: differs ...", then "done".

Usage: pyodbc_long_text_compare.py DSN KEYSPACE
"""
import os
import pickle
import shutil
import sqlite3
import sys
import tempfile

from tools_support import load_table, results_per_mode, use_memory_limit, written_bytes

dsn, keyspace = sys.argv[1], sys.argv[2]
COPIES = 300

values = []
for count in (100, 200, 253, 254, 255, 256, 257, 300, 500, 1000):
    values += ["a" * count + "x", "a" * count + "y"]
for count in (127, 128, 200):
    values += ["\u00e9" * count + "x", "\u00e9" * count + "y"]
values.append(None)
rows = []
for copy in range(COPIES):
    for index, value in enumerate(values):
        binary = None if value is None else value.encode("utf-8")
        rows.append((copy * len(values) + index, value, binary))

load_table(keyspace, "u1", "id int PRIMARY KEY, s text, b blob", rows)

database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE u1 (id INTEGER, s TEXT, b BLOB)")
database.executemany("INSERT INTO u1 VALUES (?, ?, ?)", rows)

# Name, the driver's query, SQLite's, and whether the order is fixed.
QUERIES = [
    ("plain distinct", "SELECT DISTINCT s FROM {t}", None, False),
    ("union", "SELECT s FROM {t} UNION SELECT s FROM {t} WHERE id < 0", None, False),
    ("distinct coalesce", "SELECT DISTINCT COALESCE(s, '') FROM {t}", None, False),
    ("distinct case", "SELECT DISTINCT CASE WHEN id >= 0 THEN s ELSE 'z' END FROM {t}", None, False),
    ("distinct concat", "SELECT DISTINCT {{fn CONCAT(s, s)}} FROM {t}", "SELECT DISTINCT s || s FROM {t}", False),
    ("group by coalesce", "SELECT COALESCE(s, ''), COUNT(*) FROM {t} GROUP BY COALESCE(s, '')", None, False),
    ("group by union all",
     "SELECT v, COUNT(*) FROM (SELECT s AS v FROM {t} UNION ALL SELECT s FROM {t} WHERE id < 10) d GROUP BY v",
     None, False),
    ("order by union all desc", "SELECT s FROM {t} UNION ALL SELECT s FROM {t} WHERE id < 0 ORDER BY 1 DESC",
     "SELECT s FROM {t} UNION ALL SELECT s FROM {t} WHERE id < 0 ORDER BY 1 DESC NULLS LAST", True),
    ("in union", "SELECT id FROM {t} WHERE COALESCE(s, '') IN (SELECT s FROM {t} UNION SELECT s FROM {t} WHERE id < 0)",
     None, False),
    ("order by coalesce", "SELECT COALESCE(s, '') AS v FROM {t} ORDER BY 1", None, True),
    ("distinct long binary", "SELECT DISTINCT {{fn CONVERT(b, SQL_LONGVARBINARY)}} FROM {t}",
     "SELECT DISTINCT b FROM {t}", False),
    ("order by long binary desc", "SELECT {{fn CONVERT(b, SQL_LONGVARBINARY)}} FROM {t} ORDER BY 1 DESC",
     "SELECT b FROM {t} ORDER BY 1 DESC NULLS LAST", True),
]


def normal(value):
    """Bytes as bytes, whichever buffer type the driver hands them in."""
    return bytes(value) if isinstance(value, (bytearray, memoryview)) else value


def described(result):
    """A short account of a result: its row count, and its first rows with long cells as length and end."""
    def cell(value):
        return "%d..%r" % (len(value), value[-2:]) if isinstance(value, (str, bytes)) else repr(value)
    return "%d rows: %s" % (len(result), [tuple(cell(value) for value in row) for row in result[:4]])


modes = [("default", None), ("1 MB", 1)]
statements = [ours.format(t=keyspace + ".u1") for _, ours, _, _ in QUERIES]
results_by_mode = results_per_mode(dsn, modes, statements, normal)
for mode, _ in modes:
    results = results_by_mode[mode]
    if results is None:
        print("%s: no results" % mode)
        continue
    for (name, ours, theirs, ordered), (got, _) in zip(QUERIES, results):
        if isinstance(got, str):
            print("%s %s: %s" % (mode, name, got))
            continue
        expected = [tuple(normal(cell) for cell in row)
                    for row in database.execute((theirs or ours).format(t="u1")).fetchall()]
        if not ordered:
            got, expected = sorted(got, key=repr), sorted(expected, key=repr)
        if got == expected:
            print("%s %s: same" % (mode, name))
        else:
            print("%s %s: differs, %s; sqlite %s" % (mode, name, described(got), described(expected)))


def written_in_child(limit, statements):
    """The bytes each statement wrote (swap files) in a child whose driver reads the limit."""
    path = os.path.join(tempfile.mkdtemp(prefix="orvel-long-text-"), "written")
    pid = os.fork()
    if 0 == pid:
        try:
            use_memory_limit(limit)
            import pyodbc
            cursor = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True).cursor()
            written = []
            for statement in statements:
                before = written_bytes()
                cursor.execute(statement).fetchall()
                written.append(written_bytes() - before)
            with open(path, "wb") as output:
                pickle.dump(written, output)
        finally:
            os._exit(0)
    os.waitpid(pid, 0)
    try:
        with open(path, "rb") as answers:
            return pickle.load(answers)
    finally:
        shutil.rmtree(os.path.dirname(path), ignore_errors=True)


# Whole-value comparisons read the long values again and again: a UNION of
# both sides past the limit writes its values about once (the sort's runs and
# the long values' cache), not the cache's blocks again at each read.
union, = written_in_child(1, ["SELECT s FROM {t} UNION SELECT s FROM {t}".format(t=keyspace + ".u1")])
data_bytes = 2 * sum(len(value.encode("utf-8")) + 16 for _, value, _ in rows if value is not None)
print("1 MB union wrote %d bytes for %d of values" % (union, data_bytes))
print("1 MB union written about once: %s" % ("yes" if union <= 2 * data_bytes else "no"))
print("done")
