"""A self-join of long text that spills under a small memory limit, and a
long IN list, answer as SQLite does on the same rows.

The table (id int PRIMARY KEY, n int, s text) holds 40,000 rows whose 150
character texts are shared by rows 2k and 2k + 1, n = id, every 7th NULL (about
6 MB of values). The self-join runs in SQL mode (QueryMode 0) in a process
whose driver reads a memory limit of 4 MB, where its rows go straight to the
result and so both sides go by partitions of the key's hash; it prints "join: "
and whether the rows equal SQLite's and whether the swap files took each
side's rows about once (a partition written twice, or read back row by row
and written again, would take more). The IN list of 30,000
values (a third of them in the table, NULL among them) prints "in list: " and
whether its rows equal SQLite's; a three-way join, a DISTINCT over the join (and
whether the join's rows and the sort's went out about once each), a GROUP BY over the
join by the text (likewise) and by a prefix of it (whether only the join's rows
went out, its groups held in memory the join's rows gave up) and two left
outer joins (one with a range beside the text, one on the text and a
column with NULLs), under the same limit, print theirs. The join also prints whether the process
grew by no more than the limit, the rows fetched and a few megabytes while it
ran (the join's index among them). The join runs again under 1 MB, where the
partitions' indexes spill too, and prints "join at 1 MB: ", whether its rows
equal SQLite's and whether each side's rows went out about once. Then
"done".

Usage: pyodbc_large_join.py DSN KEYSPACE (the keyspace is made and loaded
through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN).
"""
import atexit
import os
import pickle
import shutil
import sqlite3
import sys
import tempfile

from tools_support import load_table, resident_bytes, restart_peak_resident, use_memory_limit, written_bytes

dsn, keyspace = sys.argv[1], sys.argv[2]
ROWS = 40000


def text_of(pair):
    seed = "%06d-" % pair
    return (seed * 22)[:150]


rows = [(i, None if 0 == i % 7 else i, text_of(i // 2)) for i in range(ROWS)]
load_table(keyspace, "lt", "id int PRIMARY KEY, n int, s text", rows)
database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE lt (id INTEGER, n INTEGER, s TEXT)")
database.executemany("INSERT INTO lt VALUES (?, ?, ?)", rows)

values = ", ".join(["NULL"] + [str(v * 3) for v in range(30000)])
queries = [
    ("join", "SELECT a.id, b.id, b.s FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s WHERE a.id < b.id"),
    ("in list", "SELECT id, n FROM {ks}lt WHERE n IN (%s)" % values),
    # Tables beside a large index still get the blocks they need.
    ("three-way join", "SELECT a.id, c.id FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s JOIN {ks}lt c ON c.s = b.s"
                       " WHERE a.id < b.id AND c.n < 5000"),
    ("distinct over join", "SELECT DISTINCT a.s FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s WHERE a.id < b.id"),
    ("group over join", "SELECT a.s, COUNT(*), MAX(b.id) FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s GROUP BY a.s"),
    # Short keys: every group fits in half the limit.
    ("group by prefix over join", "SELECT SUBSTRING(a.s, 1, 6), COUNT(*), MAX(b.id) FROM {ks}lt a JOIN {ks}lt b"
                                  " ON a.s = b.s GROUP BY SUBSTRING(a.s, 1, 6)"),
    # Past the limit the index keeps the hash of the columns sought equal:
    # a range after them, NULL keys and rows that match nothing.
    ("left join", "SELECT a.id, b.id FROM {ks}lt a LEFT OUTER JOIN {ks}lt b ON a.s = b.s AND a.id < b.id"),
    ("two-column join", "SELECT a.id, b.id FROM {ks}lt a LEFT OUTER JOIN {ks}lt b ON a.s = b.s AND a.n = b.n"
                        " WHERE b.id IS NULL OR a.id <> b.id"),
]
# What the process may grow by while the join runs under the 4 MB limit: the
# limit, the blocks granted past it, the pages fetched, the rows fetched (about
# 20,000 of an id pair and a text) and the heap's slack.
GROWTH_ALLOWED = 16 << 20


def run_in_child(path, limit, queries):
    """Runs the queries under the limit (MB) in a child; pickles (rows or "error ...", bytes written,
    growth of the resident size) each."""
    pid = os.fork()
    if 0 != pid:
        os.waitpid(pid, 0)
        return
    try:
        use_memory_limit(limit)
        import pyodbc
        connection = pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True)
        cursor = connection.cursor()
        results = []
        for _, text in queries:
            before = written_bytes()
            resident = restart_peak_resident()
            try:
                cursor.execute(text.format(ks=keyspace + "."))
                answer = [tuple(row) for row in cursor.fetchall()]
            except pyodbc.Error as error:
                answer = "error %s" % error
            results.append((answer, written_bytes() - before, resident_bytes("VmHWM") - resident))
        connection.close()
        with open(path, "wb") as output:
            pickle.dump(results, output)
    finally:
        os._exit(0)


path = os.path.join(tempfile.mkdtemp(prefix="orvel-large-join-"), "results")
atexit.register(shutil.rmtree, os.path.dirname(path), True)
run_in_child(path, 4, queries)
with open(path, "rb") as results:
    answers = pickle.load(results)
# Under 1 MB the partitions' indexes spill too: their entries (about 0.8 MB
# of records) go out, once.
run_in_child(path, 1, queries[:1])
with open(path, "rb") as results:
    small_answers = pickle.load(results)
# The inner side's ids and texts with their cells' headers and each row's
# length (the image a sort's run keeps), and the index's 19-byte records
# (hash, id, row number).
data_bytes = sum(len(s) + 26 for _, _, s in rows)
index_bytes = 19 * len(rows)
# A join by partitions writes each side's rows once, and the entries of the
# partitions' indexes that spill.
side_bound = 2 * data_bytes * 51 / 50 + index_bytes * 11 / 10
# The DISTINCT's sort keeps a text of each pair the join finds.
pair_bytes = sum(len(s) + 16 for i, _, s in rows if 0 == i % 2 and i + 1 < ROWS)
# The grouping's sort keeps a text and an id of each of the join's rows.
join_bytes = 4 * sum(len(s) + 26 for i, _, s in rows if 0 == i % 2 and i + 1 < ROWS)


def outcome_of(text, got):
    """Whether the rows equal SQLite's; None for an error."""
    if isinstance(got, str):
        return None
    expected = sorted(database.execute(text.format(ks="")).fetchall())
    return "same" if sorted(got) == expected else "%d rows, %d expected" % (len(got), len(expected))


for (label, text), (got, written, growth) in zip(queries, answers):
    outcome = outcome_of(text, got)
    if outcome is None:
        print("%s: %s" % (label, got))
        continue
    if "join" == label:
        # By partitions: each side's rows (the outer side's ids and texts are
        # about the inner side's bytes) written once.
        outcome += ", each side's rows swapped about once" if data_bytes / 2 <= written <= side_bound else (
            ", %d bytes swapped for %d" % (written, data_bytes))
        outcome += ", memory near the limit" if growth <= GROWTH_ALLOWED else ", grew by %d bytes" % growth
    if "distinct over join" == label:
        # The sort takes the memory of the join's rows (written once) for
        # its runs, so that it writes its rows about once too.
        outcome += ", swapped about once" if written <= data_bytes * 51 / 50 + pair_bytes * 5 / 4 else (
            ", %d bytes swapped for %d and %d" % (written, data_bytes, pair_bytes))
    if "group over join" == label:
        # Groups the hash has no room for: the sort writes the join's rows
        # about once, as the join by partitions its own rows and the entries
        # of its partitions' indexes that spill.
        outcome += ", swapped about once" if written <= data_bytes * 51 / 50 + index_bytes * 11 / 10 + join_bytes * 5 / 4 else (
            ", %d bytes swapped for %d and %d" % (written, data_bytes, join_bytes))
    if "group by prefix over join" == label:
        # The hash groups take their room from the join's rows (written
        # once): no row goes to the sort.
        outcome += ", swapped about once" if written <= data_bytes * 51 / 50 else (
            ", %d bytes swapped for %d" % (written, data_bytes))
    print("%s: %s" % (label, outcome))
for (label, text), (got, written, _) in zip(queries, small_answers):
    outcome = outcome_of(text, got)
    if outcome is not None:
        outcome += ", each side's rows swapped about once" if written <= side_bound else (
            ", %d bytes swapped for %d and %d" % (written, data_bytes, index_bytes))
    print("%s at 1 MB: %s" % (label, got if outcome is None else outcome))
print("done")
