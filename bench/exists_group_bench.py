"""Correlated EXISTS with GROUP BY in a join of two tables of 200 rows,
executed again and again, in SQL mode through unixODBC, against SQLite on
the same rows.

Loads exists_group_bench.ga (id int PRIMARY KEY, k int, v int, g int), gb
(id, k, w) and gc (id, k, w, t), 200 rows each (k in 0-199 in ga and gb,
0-99 in gc; v, w in 0-9; g in 0-9; t in 0-2). Each query joins ga and gb,
on k (about 200 joined rows) or on v = w (about 4,000), with a correlated
EXISTS: a sub-query with GROUP BY (and HAVING) in WHERE or ON, or the GROUP
BY in the outer query with the EXISTS in WHERE or in the join's ON. A child
process per contender connects, runs the query once (its rows compared with
SQLite's as a multiset; a difference fails the run), then EXECUTIONS more
times: prepared once and executed (SQLPrepare, SQLExecute), and as
SQLExecDirect each time, every row fetched into bound arrays through ctypes. The figure is the CPU time (user + system, all threads) per
execution; SQLite's is the same query through Python's sqlite3 (its
statement cache prepares it once) on a file copy of the rows.

Usage: /usr/bin/python3 bench/exists_group_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] (a baseline, such as an earlier build, runs the
same queries in the same run). The node is ORVEL_TEST_CASSANDRA_PLAIN
(host:port); ORVEL_BENCH_QUERIES (labels, comma-separated) runs only those
queries; ORVEL_BENCH_ROUNDS (default 3) runs every contender that many
times, in turn, and gives the median; ORVEL_BENCH_EXECUTIONS (default 200)
is the executions per run. With --loop LABEL MODE COUNT DRIVER_LIBRARY
(MODE prepared or direct) it runs one query COUNT times in this process,
for a profiler. Not a test: it prints figures.
"""
import ctypes
import json
import os
import random
import resource
import sqlite3
import subprocess
import sys

from join_seek_bench import compared_figures, load_tables
from large_join_bench import median_figures
from sql_mode_sort_join_bench import digest, register

KEYSPACE = "exists_group_bench"
ROWS = 200


def make_tables():
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261216)
    return {
        "ga": ("id int PRIMARY KEY, k int, v int, g int", "id INTEGER, k INTEGER, v INTEGER, g INTEGER",
               [(i, generator.randint(0, 199), generator.randint(0, 9), generator.randint(0, 9))
                for i in range(ROWS)]),
        "gb": ("id int PRIMARY KEY, k int, w int", "id INTEGER, k INTEGER, w INTEGER",
               [(i, generator.randint(0, 199), generator.randint(0, 9)) for i in range(ROWS)]),
        "gc": ("id int PRIMARY KEY, k int, w int, t int", "id INTEGER, k INTEGER, w INTEGER, t INTEGER",
               [(i, generator.randint(0, 99), generator.randint(0, 9), generator.randint(0, 2))
                for i in range(ROWS)]),
    }


JOIN = "FROM {ks}ga a JOIN {ks}gb b ON a.k = b.k "
# Joined on v = w (10 values): about 4,000 joined rows, where JOIN gives about 200.
WIDE = "FROM {ks}ga a JOIN {ks}gb b ON a.v = b.w "
GROUPED = "EXISTS (SELECT c.t FROM {ks}gc c WHERE c.k = b.k GROUP BY c.t HAVING COUNT(*) > 1)"
# (label, query, columns): every column an integer. "wide": the EXISTS reads one side of the join's 4,000
# rows; "both": it reads both sides; "outer group": the GROUP BY in the outer query.
QUERIES = [
    ("having", "SELECT a.id, b.id " + JOIN + "WHERE EXISTS (SELECT c.t FROM {ks}gc c WHERE c.k = a.k "
     "GROUP BY c.t HAVING COUNT(*) > 1)", 2),
    ("self", "SELECT a.id, b.id " + JOIN + "WHERE EXISTS (SELECT d.w FROM {ks}gb d WHERE d.k = a.k "
     "GROUP BY d.w HAVING MAX(d.id) >= 0)", 2),
    ("key", "SELECT a.id, b.id " + JOIN + "WHERE EXISTS (SELECT c.t FROM {ks}gc c WHERE c.id = a.id "
     "GROUP BY c.t HAVING COUNT(*) > 0)", 2),
    ("join key", "SELECT a.id, b.k FROM {ks}ga a JOIN {ks}gb b ON a.id = b.id WHERE EXISTS (SELECT c.t FROM "
     "{ks}gc c WHERE c.k = a.k GROUP BY c.t HAVING COUNT(*) > 1)", 2),
    ("join key b", "SELECT a.id, b.k FROM {ks}ga a JOIN {ks}gb b ON a.id = b.id WHERE " + GROUPED, 2),
    ("having only", "SELECT a.id, b.id " + JOIN + "WHERE EXISTS (SELECT c.k FROM {ks}gc c GROUP BY c.k "
     "HAVING c.k = a.k AND COUNT(*) > 1)", 2),
    ("range", "SELECT a.id, b.id " + JOIN + "WHERE EXISTS (SELECT c.t FROM {ks}gc c WHERE c.k < a.v "
     "GROUP BY c.t HAVING MAX(c.w) > b.w)", 2),
    ("both", "SELECT a.id, b.w " + JOIN + "WHERE EXISTS (SELECT c.t, COUNT(*) FROM {ks}gc c WHERE "
     "c.k = b.k AND c.w < a.v GROUP BY c.t)", 2),
    ("wide", "SELECT COUNT(*) " + WIDE + "WHERE " + GROUPED, 1),
    ("wide not", "SELECT COUNT(*) " + WIDE + "WHERE NOT " + GROUPED, 1),
    ("wide on", "SELECT COUNT(*) " + WIDE + "AND " + GROUPED, 1),
    ("wide both", "SELECT COUNT(*) " + WIDE + "WHERE EXISTS (SELECT c.t FROM {ks}gc c WHERE c.k = b.k AND "
     "c.w <> a.g GROUP BY c.t)", 1),
    ("outer group", "SELECT a.g, COUNT(*) " + JOIN + "WHERE EXISTS (SELECT * FROM {ks}gc c WHERE "
     "c.k = b.k AND c.w > a.v) GROUP BY a.g", 2),
    ("outer group on", "SELECT a.g, COUNT(*), SUM(b.w) FROM {ks}ga a JOIN {ks}gb b ON a.k = b.k AND EXISTS "
     "(SELECT * FROM {ks}gc c WHERE c.k = a.k AND c.t <> b.w) GROUP BY a.g", 3),
    ("wide outer group", "SELECT a.g, COUNT(*) " + WIDE + "WHERE " + GROUPED + " GROUP BY a.g", 2),
    ("wide outer both", "SELECT a.g, COUNT(*) " + WIDE + "WHERE EXISTS (SELECT * FROM {ks}gc c WHERE c.k = b.k "
     "AND c.w > a.g) GROUP BY a.g", 2),
]

SQL_NTS = -3
SQL_NO_DATA = 100
SQL_C_SBIGINT = -25
SQL_NULL_DATA = -1
ARRAY_SIZE = 1024


class Odbc:
    """The Driver Manager's calls that the bench needs, through ctypes."""

    def __init__(self, dsn):
        self.library = ctypes.CDLL("libodbc.so.2")
        self.environment = ctypes.c_void_p()
        self.connection = ctypes.c_void_p()
        self.statement = ctypes.c_void_p()
        self.check(self.library.SQLAllocHandle(1, None, ctypes.byref(self.environment)), 1, None, "env")
        self.check(self.library.SQLSetEnvAttr(self.environment, 200, ctypes.c_void_p(3), 0), 1,
                   self.environment, "version")
        self.check(self.library.SQLAllocHandle(2, self.environment, ctypes.byref(self.connection)), 1,
                   self.environment, "dbc")
        self.check(self.library.SQLDriverConnect(self.connection, None, ("DSN=%s" % dsn).encode(), SQL_NTS, None,
                                                 0, None, 0), 2, self.connection, "connect")
        self.check(self.library.SQLAllocHandle(3, self.connection, ctypes.byref(self.statement)), 2,
                   self.connection, "stmt")
        self.fetched = ctypes.c_ulong()
        # SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_ROWS_FETCHED_PTR
        self.check_statement(self.library.SQLSetStmtAttr(self.statement, 27, ctypes.c_void_p(ARRAY_SIZE), 0),
                             "array size")
        self.check_statement(self.library.SQLSetStmtAttr(self.statement, 26, ctypes.byref(self.fetched), 0),
                             "fetched")
        self.columns = []

    def check(self, code, kind, handle, what):
        if code in (0, 1, SQL_NO_DATA):
            return code
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        self.library.SQLGetDiagRec(kind, handle, 1, state, ctypes.byref(native), message, 1024, ctypes.byref(length))
        raise RuntimeError("%s: %d %s %s" % (what, code, state.value.decode(), message.value.decode()))

    def check_statement(self, code, what):
        return self.check(code, 3, self.statement, what)

    def bind(self, count):
        for number in range(1, count + 1):
            values = (ctypes.c_int64 * ARRAY_SIZE)()
            indicators = (ctypes.c_long * ARRAY_SIZE)()
            self.check_statement(self.library.SQLBindCol(self.statement, number, SQL_C_SBIGINT, values, 8,
                                                         indicators), "bind")
            self.columns.append((values, indicators))

    def prepare(self, text):
        self.check_statement(self.library.SQLPrepare(self.statement, text.encode(), SQL_NTS), "prepare")

    def execute(self, text=None):
        if text is None:
            self.check_statement(self.library.SQLExecute(self.statement), "execute")
        else:
            self.check_statement(self.library.SQLExecDirect(self.statement, text.encode(), SQL_NTS), "exec direct")

    def fetch_all(self, keep):
        """The rows of the open cursor (as tuples when keep, else only their count); closes the cursor."""
        rows = []
        count = 0
        while SQL_NO_DATA != self.check_statement(self.library.SQLFetch(self.statement), "fetch"):
            count += self.fetched.value
            if keep:
                for row in range(self.fetched.value):
                    rows.append(tuple(None if SQL_NULL_DATA == indicators[row] else values[row]
                                      for values, indicators in self.columns))
        self.check_statement(self.library.SQLFreeStmt(self.statement, 0), "close")
        return rows if keep else count


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def odbc_runs(dsn, text, columns, mode, executions):
    """The rows of a first execution and the CPU seconds of executions more, prepared or direct."""
    odbc = Odbc(dsn)
    odbc.bind(columns)
    if "prepared" == mode:
        odbc.prepare(text)
        run = odbc.execute
    else:
        def run():
            odbc.execute(text)
    run()
    rows = odbc.fetch_all(True)
    started = cpu_seconds()
    for _ in range(executions):
        run()
        if odbc.fetch_all(False) != len(rows):
            raise RuntimeError("an execution gave another row count")
    return rows, cpu_seconds() - started


def sqlite_runs(path, text, executions):
    database = sqlite3.connect(path)
    rows = database.execute(text).fetchall()
    started = cpu_seconds()
    for _ in range(executions):
        if len(database.execute(text).fetchall()) != len(rows):
            raise RuntimeError("an execution gave another row count")
    return rows, cpu_seconds() - started


def child(kind, target, mode, executions, columns, text):
    """Runs one query in this process; prints its figures as JSON."""
    if "sqlite" == kind:
        rows, cpu = sqlite_runs(target, text, executions)
    else:
        rows, cpu = odbc_runs(target, text, columns, mode, executions)
    print(json.dumps({"cpu": cpu / executions, "rows": len(rows), "digest": digest(rows, None)}))


def run_child(kind, target, mode, executions, columns, text, environment):
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", kind, target, mode,
                           str(executions), str(columns)], input=text.encode(), stdout=subprocess.PIPE,
                          env=environment)
    if 0 != done.returncode or not done.stdout:
        return None
    return json.loads(done.stdout.decode().strip().splitlines()[-1])


def query_of(label):
    for name, query, columns in QUERIES:
        if name == label:
            return query, columns
    sys.exit("no query %s" % label)


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]), sys.stdin.read())
        return
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    if len(sys.argv) > 1 and "--loop" == sys.argv[1]:
        label, mode, count, library = sys.argv[2:6]
        register([("driver", os.path.abspath(library))], host, port)
        query, columns = query_of(label)
        _, cpu = odbc_runs("driver_dsn", query.format(ks=KEYSPACE + "."), columns, mode, int(count))
        print("%s %s: %.3f ms CPU per execution" % (label, mode, cpu * 1000 / int(count)))
        return
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    drivers = [("driver", os.path.abspath(sys.argv[1]))]
    if len(sys.argv) > 2:
        drivers.append(("baseline", os.path.abspath(sys.argv[2])))
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    executions = max(int(os.environ.get("ORVEL_BENCH_EXECUTIONS", "200")), 1)
    environment, database_file = load_tables(host, port, KEYSPACE, make_tables(), drivers)

    print("CPU ms per execution (median of %d runs of %d executions); ratio to SQLite; driver/baseline"
          % (rounds, executions))
    mismatches = 0
    chosen = os.environ.get("ORVEL_BENCH_QUERIES")
    for label, query, columns in QUERIES:
        if chosen and label not in chosen.split(","):
            continue
        for mode in ("prepared", "direct"):
            runs = {}
            for _ in range(rounds):
                runs.setdefault("sqlite", []).append(run_child("sqlite", database_file, mode, executions, columns,
                                                               query.format(ks=""), environment))
                for name, _ in drivers:
                    runs.setdefault(name, []).append(run_child("odbc", name + "_dsn", mode, executions, columns,
                                                               query.format(ks=KEYSPACE + "."), environment))
            expected = median_figures(runs["sqlite"])
            line = "%-16s %-8s sqlite %6.3f ms (%d)" % (label, mode, expected["cpu"] * 1000, expected["rows"])
            compared, differences = compared_figures(expected, runs, drivers, "%7.3f ms", 1000.0)
            mismatches += differences + compared.count(" failed")
            print(line + compared, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's or failed" % mismatches)


if __name__ == "__main__":
    main()
