"""The driver's MemoryManagerMemoryLimit bounds the engine's temporary tables:
an ORDER BY of 20,000 rows (about 1.5 MB of values) in SQL mode (QueryMode 0)
runs in a process whose driver settings give a limit of 1 MB, and in one with
the default limit. Prints per run "limit: outcome", the outcome being whether
the rows came in the order Python sorts them and whether the process wrote a
swap file while the query ran.

Every table of a query fits a small limit: at 2 MB a CROSS JOIN of 6 x 4 rows,
the same under ORDER BY, and a three-way CROSS JOIN answer. The limit is
shared by the process: at 4 MB, 16 threads on connections of their own each
run a DISTINCT sort of 20,000 texts of about 150 characters twice at once,
each statement giving every distinct text in order; and 12 threads each run
a GROUP BY over a self-join (700 groups of long texts) twice beside 6 of
those sorts, every answer compared with the default limit's. Prints
"2 MB cross joins: N rows, ..." (each compared with the rows Python makes),
"4 MB, 16 threads: F of 32 failed" (with the first failure's text),
"group over join default: as sqlite" and "4 MB, 12 groups over a join
beside 6 sorts: F of 36 failed". Where no swap file may be written
(MemoryManagerStrategy=1), the sort past 1 MB fails: "1 MB without swap
files: SQLSTATE 12024".

Then GROUP BY over 50,000 rows (about 2.5 MB to sort) at 1 MB and the default
limit: into 100 groups, which fit 1 MB, into 5,500 groups, which take more
than half of it, and into 20,000 groups, which do not fit;
and into 100 groups with MIN and MAX of text, by decimals written at several
scales (1.5, 1.50, 1.500 are one group), by dates, by timestamps and by times;
with text columns as SQL_WVARCHAR (UseSqlWVarchar=1), into 100 groups, 20,000
groups and 300 groups of text (keys that differ by trailing blanks apart),
also of wide text the engine makes (LCASE). Prints per query and limit
"group N limit: outcome", the outcome being whether the groups are SQLite's on
the same rows and whether the process wrote a swap file; then "done".

Usage: pyodbc_memory_limit.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import datetime
import decimal
import os
import random
import sqlite3
import sys
import threading

from tools_support import load_table, results_per_mode, use_memory_limit, written_bytes

dsn, keyspace = sys.argv[1], sys.argv[2]
generator = random.Random(8080)
rows = [(i, "".join(generator.choice("abcdefghij") for _ in range(40 + generator.randrange(40))))
        for i in range(20000)]

load_table(keyspace, "words", "id int PRIMARY KEY, word text", rows)
expected = sorted(word for _, word in rows)
texts = [(i, "t%05d-%s" % (generator.randrange(15000), "".join(generator.choice("klmnopqrst ")
                                                                for _ in range(130 + generator.randrange(40)))))
         for i in range(20000)]
load_table(keyspace, "texts", "id int PRIMARY KEY, s text", texts)
distinct_texts = sorted(set(text for _, text in texts))
load_table(keyspace, "ca", "id int PRIMARY KEY, g int", [(i, i % 3) for i in range(6)])
load_table(keyspace, "cb", "id int PRIMARY KEY", [(i,) for i in range(4)])



def sort(pyodbc):
    connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
    cursor = connection.cursor()
    before = written_bytes()
    cursor.execute("SELECT word FROM %s.words ORDER BY word" % keyspace)
    words = [row[0] for row in cursor.fetchall()]
    written = written_bytes() - before
    connection.close()
    return "%s, %s" % ("in order" if words == expected else "%d rows out of order" % len(words),
                       "swapped" if written >= (256 << 10) else "no swap")


def cross_joins(pyodbc):
    connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
    cursor = connection.cursor()
    outcomes = []
    pairs = [(i % 3, j) for i in range(6) for j in range(4)]
    for query, expected_rows in [
            ("SELECT a.g, b.id FROM {ks}ca a CROSS JOIN {ks}cb b", sorted(pairs)),
            ("SELECT a.g, b.id FROM {ks}ca a CROSS JOIN {ks}cb b ORDER BY b.id, a.g",
             sorted(pairs, key=lambda row: (row[1], row[0]))),
            ("SELECT a.id, b.id, c.g FROM {ks}ca a CROSS JOIN {ks}cb b CROSS JOIN {ks}ca c",
             sorted((i, j, k % 3) for i in range(6) for j in range(4) for k in range(6)))]:
        rows = [tuple(row) for row in cursor.execute(query.format(ks=keyspace + ".")).fetchall()]
        if "ORDER BY" not in query:
            rows.sort()
        outcomes.append("%d rows%s" % (len(rows), "" if rows == expected_rows else " (wrong)"))
    connection.close()
    return ", ".join(outcomes)


DISTINCT_SORT = ("SELECT DISTINCT s FROM %s.texts ORDER BY s" % keyspace, [(text,) for text in distinct_texts], True)


def answers_in_threads(pyodbc, work):
    """Runs each (threads, (statement, expected rows, ordered)) of work in that many threads on connections of
    their own, each statement twice, all at once; every answer is compared with the expected rows (as a
    multiset where not ordered). Returns "F of N failed" with the first failure."""
    failures = []

    def run(statement, expected, ordered):
        connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
        for _ in range(2):
            try:
                cursor = connection.cursor()
                rows = [tuple(row) for row in cursor.execute(statement).fetchall()]
                if (rows if ordered else sorted(rows, key=repr)) != expected:
                    failures.append("%d rows, %d expected" % (len(rows), len(expected)))
                cursor.close()
            except pyodbc.Error as error:
                failures.append(str(error))
        connection.close()

    threads = [threading.Thread(target=run, args=query) for count, query in work for _ in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return "%d of %d failed%s" % (len(failures), 2 * len(threads), (" (%s)" % failures[0]) if failures else "")


def distinct_sorts_in_threads(pyodbc):
    return answers_in_threads(pyodbc, [(16, DISTINCT_SORT)])


def refused_sort(pyodbc):
    connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
    try:
        connection.cursor().execute("SELECT word FROM %s.words ORDER BY word" % keyspace).fetchall()
        return "answered"
    except pyodbc.Error as error:
        return "%s %s" % (error.args[0], "12024" if "(12024)" in str(error) else str(error))
    finally:
        connection.close()


def in_child(limit, work, strategy=None):
    """Runs work(pyodbc) in a child process whose driver reads the given limit (None: no settings file)
    and memory strategy."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if 0 == pid:
        os.close(read_end)
        outcome = "error"
        try:
            use_memory_limit(limit, strategy)
            import pyodbc
            outcome = work(pyodbc)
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


print("1 MB: %s" % in_child(1, sort))
print("default: %s" % in_child(None, sort))
print("2 MB cross joins: %s" % in_child(2, cross_joins))
print("4 MB, 16 threads: %s" % in_child(4, distinct_sorts_in_threads))
print("1 MB without swap files: %s" % in_child(1, refused_sort, 1))

# 700 groups of long text keys over a self-join (each row meets the 50 rows of its g), in 12 threads beside
# 6 sorting ones of the same process: memory that the other statements give back while a statement runs
# must not let it hold a group it has begun to sort. Every answer is compared with the default limit's,
# which is SQLite's.
lv = [(k, k % 40, "a" * (97 + k % 700 % 155) + str(k % 700)) for k in range(2000)]
load_table(keyspace, "lv", "k int PRIMARY KEY, g int, s text", lv)
JOIN_GROUPS = "SELECT a.s, COUNT(*), MAX(b.k) FROM {ks}lv a JOIN {ks}lv b ON a.g = b.g GROUP BY a.s"
lv_database = sqlite3.connect(":memory:")
lv_database.execute("CREATE TABLE lv (k INTEGER, g INTEGER, s TEXT)")
lv_database.executemany("INSERT INTO lv VALUES (?, ?, ?)", lv)
join_groups, _ = (results_per_mode(dsn, [("default", None)], [JOIN_GROUPS.format(ks=keyspace + ".")])["default"] or
                  [("no result", False)])[0]
join_groups = join_groups if isinstance(join_groups, str) else sorted(join_groups, key=repr)
print("group over join default: %s" % ("as sqlite" if join_groups == sorted(
    lv_database.execute(JOIN_GROUPS.format(ks="")).fetchall(), key=repr) else "differs: %.200s" % (join_groups,)))
print("4 MB, 12 groups over a join beside 6 sorts: %s" % in_child(4, lambda pyodbc: answers_in_threads(
    pyodbc, [(12, (JOIN_GROUPS.format(ks=keyspace + "."), join_groups, False)), (6, DISTINCT_SORT)])))



def quarter(number, scale):
    """A decimal of number / 4 written with the scale's digits after the point."""
    return decimal.Decimal(number) / 4 if scale is None else decimal.Decimal("%.*f" % (scale, number / 4.0))


# Quarter values keep every sum of doubles exact in any order.
facts = []
for i in range(50000):
    key = i % 100
    facts.append((i, None if 0 == i % 1000 else key, "w%d" % (i * 7 % 20000),
                  None if 0 == i % 17 else generator.randrange(-1000, 1000),
                  generator.randrange(-4000, 4000) / 4.0,
                  None if 0 == i % 997 else quarter(key - 50, generator.choice([None, 2, 3, 5])),
                  datetime.date(1990 + key // 12, 1 + key % 12, 1 + key % 28),
                  datetime.datetime(2020, 1, 1) + datetime.timedelta(hours=key * 7, seconds=key),
                  datetime.time(key // 5, key % 60, 7 * (key % 8)), "Key %d%s" % (key, " " * (i % 3))))
load_table(keyspace, "facts", "id int PRIMARY KEY, g int, t text, x int, y double, d decimal, day date, at timestamp,"
           " tm time, k text", facts)


def stored(row):
    """A row as SQLite holds it: decimals as doubles, dates and times as ISO text."""
    return tuple(float(value) if isinstance(value, decimal.Decimal) else
                 value.isoformat(" ") if isinstance(value, datetime.datetime) else
                 value.isoformat() if isinstance(value, (datetime.date, datetime.time)) else value for value in row)


database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE facts (id INTEGER, g INTEGER, t TEXT, x INTEGER, y DOUBLE, d DOUBLE, day TEXT,"
                 " at TEXT, tm TEXT, k TEXT)")
database.executemany("INSERT INTO facts VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", [stored(row) for row in facts])
groupings = [("100", "SELECT g, COUNT(*), SUM(x), AVG(y), MIN(x), MAX(y) FROM {ks}facts GROUP BY g"),
             ("20000", "SELECT t, COUNT(x), SUM(y), MAX(x) FROM {ks}facts GROUP BY t"),
             ("5500", "SELECT MOD(id, 5500), COUNT(*), SUM(x), AVG(y), MAX(t) FROM {ks}facts GROUP BY MOD(id, 5500)"),
             ("100 text extremes", "SELECT g, MIN(t), MAX(t), COUNT(*) FROM {ks}facts GROUP BY g"),
             ("100 decimal", "SELECT d, COUNT(*), SUM(x), MAX(t) FROM {ks}facts GROUP BY d"),
             ("100 date", "SELECT day, COUNT(*), MIN(d) FROM {ks}facts GROUP BY day"),
             ("100 timestamp", "SELECT at, COUNT(*), MIN(day), MAX(d) FROM {ks}facts GROUP BY at"),
             ("100 time", "SELECT tm, COUNT(*), MAX(at) FROM {ks}facts GROUP BY tm")]


def normal(value):
    """Numbers as float (the driver may answer a SUM as DECIMAL or BIGINT); dates and times as SQLite's text."""
    if isinstance(value, (decimal.Decimal, int)) and not isinstance(value, bool):
        return float(value)
    if isinstance(value, (datetime.date, datetime.time)):
        return stored((value,))[0]
    return value


wide_groupings = [("100 wide", "SELECT g, COUNT(*), SUM(x), MIN(t), MAX(t) FROM {ks}facts GROUP BY g"),
                  ("20000 wide", "SELECT t, COUNT(x), SUM(y), MAX(x) FROM {ks}facts GROUP BY t"),
                  ("300 wide text", "SELECT k, COUNT(*), MIN(t), MAX(x) FROM {ks}facts GROUP BY k"),
                  ("300 wide lcase", "SELECT {{fn LCASE(k)}}, COUNT(*), MAX(t) FROM {ks}facts GROUP BY {{fn LCASE(k)}}")]


def report(groupings, keys=""):
    """Runs the groupings at each limit and prints their lines."""
    modes = [("1 MB", 1), ("default", None)]
    results = results_per_mode(dsn, modes, [sql.format(ks=keyspace + ".") for _, sql in groupings], normal, keys)
    for name, _ in modes:
        for (groups, sql), answer in zip(groupings, results[name] or [("no result", False)] * len(groupings)):
            rows, wrote = answer
            sqlite_sql = sql.replace("{{fn LCASE(k)}}", "lower(k)").format(ks="")
            expected = [tuple(normal(v) for v in row) for row in database.execute(sqlite_sql)]
            same = (not isinstance(rows, str)) and sorted(rows, key=repr) == sorted(expected, key=repr)
            print("group %s %s: %s, %s" % (groups, name, "as sqlite" if same else "differs: %.200s" % (rows,),
                                           "swapped" if wrote else "no swap"))


report(groupings)
report(wide_groupings, "UseSqlWVarchar=1;")
print("done")
