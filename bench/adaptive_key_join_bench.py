"""Joins on a table's partition key, in SQL mode through unixODBC, whose other
side reads few or many rows at run time: the join form against the form that
keeps the key out of reach (d.k + 0, one read of the table) and against
SQLite on the same rows, in the same run; with a baseline driver library
(such as the previous build) the same queries run through it too.

Loads adaptive_key_join_bench.facts (id int PRIMARY KEY, r int, g int;
ORVEL_BENCH_FACTS rows, default 200,000), .dims (10,000 rows), .tiny (10
rows), .few (50 rows), .wide (one partition of 20,000 rows), .tfacts (text
keys, 100,000 rows), .tref (text keys) and .sales (a row per id) through the
driver itself (CQL batches), and the same rows into SQLite. Each query runs in
a process of its own; the figures are the statement's wall time (execute to
the last row), median of ORVEL_BENCH_ROUNDS (default 3). Every result is
compared with SQLite's (as a multiset); a difference fails the run. Queries
of MEMORY_LIMITS run in processes whose driver reads that memory limit (MB)
from a settings file in their home folder.

Usage: /usr/bin/python3 bench/adaptive_key_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY]; ORVEL_BENCH_QUERIES (labels, comma-separated)
runs only those queries. The node is ORVEL_TEST_CASSANDRA_PLAIN
(host:port); a query still running after ORVEL_BENCH_TIMEOUT seconds
(default 300) is stopped and shown as such. Not a test: it prints figures.
"""
import atexit
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from key_join_bench import median
from sql_mode_sort_join_bench import write_memory_limit, write_sqlite

KEYSPACE = "adaptive_key_join_bench"


def drivers_and_sources(libraries, host, port, folder):
    """("driver", library) and ("baseline", library) when given; a data source NAME_dsn (QueryMode 0) of
    each through unixODBC's settings files in the folder."""
    if not libraries:
        sys.exit(__doc__)
    drivers = list(zip(("driver", "baseline"), (os.path.abspath(library) for library in libraries[:2])))
    with open(os.path.join(folder, "odbcinst.ini"), "w") as ini:
        ini.writelines("[%s]\nDriver = %s\nThreading = 0\n" % driver for driver in drivers)
    with open(os.path.join(folder, "odbc.ini"), "w") as ini:
        ini.writelines("[%s_dsn]\nDriver = %s\nHost = %s\nPort = %s\nQueryMode = 0\n\n" % (name, name, host, port)
                       for name, _ in drivers)
    os.environ.update(ODBCSYSINI=folder, ODBCINSTINI="odbcinst.ini", ODBCINI=os.path.join(folder, "odbc.ini"))
    return drivers


def digest(rows):
    """The rows as a sorted list of texts, numbers in one spelling (a SUM may come as an integer or a
    double)."""
    def text(value):
        return "%.12g" % value if isinstance(value, (int, float)) and not isinstance(value, bool) else str(value)
    return sorted(repr(tuple(text(value) for value in row)) for row in rows)


def make_tables(facts):
    """name: (CQL columns, SQLite columns, rows)."""
    generator = random.Random(20261217)
    return {
        "facts": ("id int PRIMARY KEY, r int, g int", "id INTEGER PRIMARY KEY, r INTEGER, g INTEGER",
                  [(i, generator.randint(0, facts - 1), generator.randint(0, 99)) for i in range(facts)]),
        "dims": ("k int PRIMARY KEY, label text", "k INTEGER PRIMARY KEY, label TEXT",
                 [(k, "label-%05d" % k) for k in range(10000)]),
        "tiny": ("k int PRIMARY KEY, label text", "k INTEGER PRIMARY KEY, label TEXT",
                 [(k, "tiny-%d" % k) for k in range(10)]),
        "few": ("k int PRIMARY KEY, ref int, w int", "k INTEGER PRIMARY KEY, ref INTEGER, w INTEGER",
                [(k, generator.randint(0, facts - 1), 3 if k in (11, 29) else k % 3) for k in range(50)]),
        "wide": ("p int, c int, d int, t int, PRIMARY KEY (p, c)", "p INTEGER, c INTEGER, d INTEGER, t INTEGER",
                 [(1, c, c % 10, generator.randint(0, 9999)) for c in range(20000)]),
        "tfacts": ("id text PRIMARY KEY, x int", "id TEXT PRIMARY KEY, x INTEGER",
                   [("f%06d" % i, i % 1000) for i in range(100000)]),
        "tref": ("id text PRIMARY KEY, ref text", "id TEXT PRIMARY KEY, ref TEXT",
                 [("a%d" % i, "f%06d" % (i * 997 % 100000)) for i in range(100)]),
        "products": ("product int PRIMARY KEY, name text", "product INTEGER PRIMARY KEY, name TEXT",
                     [(p, "p%d" % p) for p in range(20)]),
        "sales": ("id int PRIMARY KEY, product int, amount int", "id INTEGER PRIMARY KEY, product INTEGER, "
                  "amount INTEGER", [(i, i % 20, i % 97) for i in range(facts)]),
    }


# (label, join form, scan form[, SQLite form]): the scan form keeps the key out
# of reach of a lookup (its table read once), giving the same rows; SQLite runs
# the join form unless given its own.
QUERIES = [
    ("wide x tiny",
     "SELECT COUNT(*), MAX(d.label) FROM {ks}wide w JOIN {ks}tiny d ON d.k = w.d WHERE w.p = 1",
     "SELECT COUNT(*), MAX(d.label) FROM {ks}wide w JOIN {ks}tiny d ON d.k + 0 = w.d WHERE w.p = 1"),
    ("wide x dims",
     "SELECT COUNT(*), MAX(d.label) FROM {ks}wide w JOIN {ks}dims d ON d.k = w.t WHERE w.p = 1",
     "SELECT COUNT(*), MAX(d.label) FROM {ks}wide w JOIN {ks}dims d ON d.k + 0 = w.t WHERE w.p = 1"),
    ("filter 2 rows",
     "SELECT f.k, g.r FROM {ks}few f JOIN {ks}facts g ON g.id = f.ref WHERE f.w = 3",
     "SELECT f.k, g.r FROM {ks}few f JOIN {ks}facts g ON g.id + 0 = f.ref WHERE f.w = 3"),
    ("in (7, 8)",
     "SELECT f.k, g.r FROM {ks}few f JOIN {ks}facts g ON g.id = f.ref WHERE f.k IN (7, 8)",
     "SELECT f.k, g.r FROM {ks}few f JOIN {ks}facts g ON g.id + 0 = f.ref WHERE f.k IN (7, 8)"),
    ("50-row scan",
     "SELECT COUNT(*), SUM(g.r) FROM {ks}few f JOIN {ks}facts g ON g.id = f.ref",
     "SELECT COUNT(*), SUM(g.r) FROM {ks}few f JOIN {ks}facts g ON g.id + 0 = f.ref"),
    ("text key",
     "SELECT x.id, f.x FROM {ks}tref x JOIN {ks}tfacts f ON f.id = x.ref WHERE x.id = 'a3'",
     "SELECT x.id, f.x FROM {ks}tref x JOIN {ks}tfacts f ON {{fn CONCAT(f.id, '')}} = x.ref WHERE x.id = 'a3'"),
    ("chain",
     "SELECT f.id, d.label, g.r FROM {ks}facts f JOIN {ks}dims d ON d.k = f.g JOIN {ks}facts g ON g.id = d.k "
     "WHERE f.id = 4242",
     "SELECT f.id, d.label, g.r FROM {ks}facts f JOIN {ks}dims d ON d.k = f.g JOIN {ks}facts g "
     "ON g.id + 0 = d.k WHERE f.id = 4242"),
    ("top 1001",
     "SELECT TOP 1001 w.c, g.r FROM {ks}wide w JOIN {ks}facts g ON g.id = w.t WHERE w.p = 1",
     "SELECT TOP 1001 w.c, g.r FROM {ks}wide w JOIN {ks}facts g ON g.id + 0 = w.t WHERE w.p = 1",
     "SELECT w.c, g.r FROM wide w JOIN facts g ON g.id = w.t WHERE w.p = 1 ORDER BY w.c LIMIT 1001"),
    # Many outer rows against a large table: the lookups give way to one read.
    ("many x many",
     "SELECT COUNT(*), SUM(g.g) FROM {ks}facts f JOIN {ks}facts g ON g.id = f.r",
     "SELECT COUNT(*), SUM(g.g) FROM {ks}facts f JOIN {ks}facts g ON g.id + 0 = f.r"),
    # The same where the table's rows outgrow a 1 MB memory limit: they are
    # read once into a table that spills, rather than looked up row by row.
    ("many at 1 MB",
     "SELECT COUNT(*), SUM(g.g) FROM {ks}facts f JOIN {ks}facts g ON g.id = f.r",
     "SELECT COUNT(*), SUM(g.g) FROM {ks}facts f JOIN {ks}facts g ON g.id + 0 = f.r"),
    ("left on key",
     "SELECT p.product, s.amount FROM {ks}products p LEFT JOIN {ks}sales s ON s.product = p.product "
     "AND s.id = 77",
     "SELECT p.product, s.amount FROM {ks}products p LEFT JOIN {ks}sales s ON s.product = p.product "
     "AND s.id + 0 = 77"),
]


# Label: the memory limit (MB) the driver reads for the query.
MEMORY_LIMITS = {"many at 1 MB": 1}


def cql_literal(value):
    return "'%s'" % value if isinstance(value, str) else str(value)


def load(tables, drivers, folder, keyspace=KEYSPACE):
    """Loads the tables into the keyspace through the first driver (CQL batches) unless they hold their rows
    already; the SQLite file of the same rows."""
    import pyodbc
    connection = pyodbc.connect("DSN=%s_dsn;QueryMode=1" % drivers[0][0], autocommit=True)
    connection.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = {'class': 'SimpleStrategy', "
                       "'replication_factor': 1}" % keyspace)
    for name, (columns, _, rows) in tables.items():
        try:
            count = connection.execute("SELECT COUNT(*) FROM %s.%s" % (keyspace, name)).fetchone()[0]
        except pyodbc.Error:
            count = -1
        if count == len(rows):
            continue
        connection.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, name))
        connection.execute("CREATE TABLE %s.%s (%s)" % (keyspace, name, columns))
        names = ", ".join(column.split()[0] for column in columns.split(", PRIMARY KEY (")[0].split(", "))
        for start in range(0, len(rows), 200):
            connection.execute("BEGIN UNLOGGED BATCH " + " ".join(
                "INSERT INTO %s.%s (%s) VALUES (%s);" % (keyspace, name, names, ", ".join(map(cql_literal, row)))
                for row in rows[start:start + 200]) + " APPLY BATCH")
    connection.close()
    database_file = os.path.join(folder, "rows.sqlite")
    write_sqlite(database_file, tables)
    return database_file


def child(kind, target, text):
    """Runs one query in this process; prints its figures as JSON."""
    if "sqlite" == kind:
        connection = sqlite3.connect(target)
    else:
        import pyodbc
        connection = pyodbc.connect("DSN=%s" % target, autocommit=True)
    started = time.monotonic()
    rows = connection.execute(text).fetchall()
    wall = time.monotonic() - started
    connection.close()
    print(json.dumps({"wall": wall, "digest": digest(rows)}))


def limited_home(folder, limit):
    """A home folder whose driver settings file sets the memory limit (MB)."""
    home = os.path.join(folder, "home-%d" % limit)
    os.makedirs(home, exist_ok=True)
    write_memory_limit(home, limit)
    return home


def run_child(kind, target, text, timeout, home=None):
    environment = dict(os.environ, HOME=home) if home else None
    try:
        done = subprocess.run([sys.executable, __file__, "--child", kind, target], input=text, text=True,
                              capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return {"timeout": timeout}
    if 0 != done.returncode:
        sys.stderr.write(done.stderr)
        return None
    return json.loads(done.stdout.strip().splitlines()[-1])


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.stdin.read())
        return
    # The data sources' settings and the SQLite file, removed as the run ends.
    folder = tempfile.mkdtemp(prefix="orvel-adaptive-")
    atexit.register(shutil.rmtree, folder, True)
    facts = int(os.environ.get("ORVEL_BENCH_FACTS", "200000"))
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "3")), 1)
    timeout = float(os.environ.get("ORVEL_BENCH_TIMEOUT", "300"))
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    drivers = drivers_and_sources(sys.argv[1:], host, port, folder)
    tables = make_tables(facts)
    database_file = load(tables, drivers, folder)

    print("facts/sales %d rows; median of %d; wall ms" % (facts, rounds))
    mismatches = 0
    only = [label for label in os.environ.get("ORVEL_BENCH_QUERIES", "").split(",") if label]
    for label, joined, scanned, *sqlite_form in QUERIES:
        if only and label not in only:
            continue
        sqlite_text = (sqlite_form or [joined])[0].format(ks="")
        home = limited_home(folder, MEMORY_LIMITS[label]) if label in MEMORY_LIMITS else None
        runs = {}
        for _ in range(rounds):
            runs.setdefault("sqlite", []).append(run_child("sqlite", database_file, sqlite_text, timeout))
            for name, _ in drivers:
                for form, text in (("join", joined), ("scan", scanned)):
                    runs.setdefault((name, form), []).append(
                        run_child("odbc", name + "_dsn", text.format(ks=KEYSPACE + "."), timeout, home))
        expected = median(runs["sqlite"])
        line = "%-13s sqlite %7.2f" % (label, expected["wall"] * 1000)
        joins = {}
        for name, _ in drivers:
            figures = {form: median(runs[(name, form)]) for form in ("join", "scan")}
            if figures["join"] is None:
                line += " | %s join stopped or failed" % name
                mismatches += 1
                continue
            joins[name] = figures["join"]["wall"]
            for form, measured in figures.items():
                if measured is not None and measured["digest"] != expected["digest"]:
                    line += " ROWS DIFFER (%s %s)" % (name, form)
                    mismatches += 1
            scan = figures["scan"]["wall"] if figures["scan"] is not None else float("nan")
            line += " | %s join %9.2f scan %9.2f join/scan %6.2fx" % (
                name, figures["join"]["wall"] * 1000, scan * 1000, figures["join"]["wall"] / max(scan, 1e-6))
        if "driver" in joins and "baseline" in joins:
            line += " | driver/baseline %6.3fx" % (joins["driver"] / max(joins["baseline"], 1e-6))
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's or did not finish" % mismatches)


if __name__ == "__main__":
    main()
