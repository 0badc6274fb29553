"""ORDER BY, DISTINCT, GROUP BY and joins in SQL mode over Cassandra rows,
through unixODBC and one or two driver libraries, against SQLite on the
same rows.

Loads engine_bench.people (id int, name text, city text, team int, grp int;
ROWS rows, names of 8 to 24 letters, 100 cities, 10,500 teams of which 10,000
have a row, 100,000 groups), engine_bench.cities (city text, region text;
100 rows) and engine_bench.teams (team int, label text; 10,000 rows) on the
plain test node once per row count, then runs each query through each driver
library (QueryMode 0: parsed and executed by the SQL engine) and through
Python's sqlite3 on an in-memory copy of the rows. Each query runs in a child
process of its own; the figures are its CPU time (user + system, all
threads), the bytes it wrote (the engine's swap files), the most memory it
held above what it held when it started (peak resident size less the size
inherited from the loader) and the rows it fetched; for a driver also the
wall time from connecting to the last row (a driver that waits on Cassandra
spends it idle, not on CPU). Beside the process's CPU, the statement's own:
executing and fetching, without loading the library and connecting (for
SQLite the whole query), and its ratio to SQLite's. Every result is compared with SQLite's (the rows as a multiset, and
the order ORDER BY fixes); a difference fails the run. What the rows cost to
arrive from Cassandra is measured apart: the same columns of the same tables
read and only counted (COUNT of each column, which the engine evaluates); the
ratio in brackets takes it off the driver's CPU. The "in short" and "in 100"
queries test people.team, not a key, against IN lists of integers. The "corr" queries hold
correlated sub-queries over cities, evaluated again for every row of people. The
"cross filtered" and "equi range filter" queries join people with itself, the inner side filtered by the
engine; the "all" forms take every row of people as outer rows (run them at a few thousand rows). Text columns are described as the driver describes them by default
(VARCHAR of StringColumnLength 4000).

Usage: /usr/bin/python3 bench/sql_mode_sort_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 20,000 rows; a baseline library,
such as an earlier build, runs the same queries in the same run). The node
is ORVEL_TEST_CASSANDRA_PLAIN (host:port); ORVEL_BENCH_KEYSPACE names another
keyspace than engine_bench; ORVEL_BENCH_QUERIES (labels, comma-separated)
runs only those queries; ORVEL_BENCH_MEMORY_LIMIT_MB runs the driver with
that memory limit for its temporary tables (MemoryManagerMemoryLimit);
ORVEL_BENCH_CONNECTION_KEYS adds connection keys ("UseSqlWVarchar=1": text
columns as SQL_WVARCHAR); ORVEL_BENCH_REPEATS runs each query that many times
(the libraries in turn) and reports the medians, with the least CPU beside
them. Not a test: it prints figures.
"""
import atexit
import decimal
import hashlib
import os
import random
import resource
import shutil
import sqlite3
import statistics
import sys
import tempfile
import time

import pyodbc
from cassandra.cluster import Cluster
from cassandra.concurrent import execute_concurrent_with_args

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "engine_bench")
# The table layout; a keyspace loaded with another one is loaded again.
LAYOUT = 2
TEAMS = 10000
# (label, query, ordered on, arrival): the column position whose order the query fixes, or None; and a query
# that reads the same columns of the same tables with no more than a count over them, whose CPU is what the
# rows cost to arrive from Cassandra.
# Homes of children (which end by os._exit) and the data sources' settings, removed as the run ends.
HOMES = tempfile.mkdtemp(prefix="orvel-bench-home-")
atexit.register(shutil.rmtree, HOMES, True)
PEOPLE_IN = "SELECT COUNT(id), COUNT(name), COUNT(city) FROM {ks}people"
QUERIES = [
    ("order by", "SELECT id, name, city FROM {ks}people ORDER BY name", 1, PEOPLE_IN),
    ("distinct", "SELECT DISTINCT city FROM {ks}people", None, "SELECT COUNT(city) FROM {ks}people"),
    ("group by 100", "SELECT city, COUNT(*) FROM {ks}people GROUP BY city", None,
     "SELECT COUNT(city) FROM {ks}people"),
    ("group by 100k", "SELECT grp, COUNT(*) FROM {ks}people GROUP BY grp", None, "SELECT COUNT(grp) FROM {ks}people"),
    # A report's grouping: running aggregates per group.
    ("group agg 100", "SELECT city, COUNT(*), SUM(team), AVG(grp) FROM {ks}people GROUP BY city", None,
     "SELECT COUNT(city), COUNT(team), COUNT(grp) FROM {ks}people"),
    ("group agg 100k", "SELECT grp, COUNT(*), SUM(team), AVG(id) FROM {ks}people GROUP BY grp", None,
     "SELECT COUNT(grp), COUNT(team), COUNT(id) FROM {ks}people"),
    # Extremes of text per group, and decimal keys.
    ("group text 100", "SELECT city, MIN(name), MAX(name) FROM {ks}people GROUP BY city", None,
     "SELECT COUNT(city), COUNT(name) FROM {ks}people"),
    ("group text 100k", "SELECT grp, COUNT(*), MIN(name), MAX(name) FROM {ks}people GROUP BY grp", None,
     "SELECT COUNT(grp), COUNT(name) FROM {ks}people"),
    # Text keys the engine makes (wide text, with UseSqlWVarchar=1).
    ("group rtrim 100", "SELECT RTRIM(city), COUNT(*), MAX(team) FROM {ks}people GROUP BY RTRIM(city)", None,
     "SELECT COUNT(city), COUNT(team) FROM {ks}people"),
    ("group rtrim names", "SELECT RTRIM(name), COUNT(*) FROM {ks}people GROUP BY RTRIM(name)", None,
     "SELECT COUNT(name) FROM {ks}people"),
    ("group dec 100k", "SELECT grp * 0.5, COUNT(*), MAX(team) FROM {ks}people GROUP BY grp * 0.5", None,
     "SELECT COUNT(grp), COUNT(team) FROM {ks}people"),
    ("equi-join", "SELECT p.id, t.label FROM {ks}people p JOIN {ks}teams t ON p.team = t.team", None,
     "SELECT COUNT(id), COUNT(team) FROM {ks}people"),
    ("left join", "SELECT p.id, t.label FROM {ks}people p LEFT OUTER JOIN {ks}teams t ON p.team = t.team", None,
     "SELECT COUNT(id), COUNT(team) FROM {ks}people"),
    ("join 100", "SELECT p.id, c.region FROM {ks}people p JOIN {ks}cities c ON p.city = c.city", None,
     "SELECT COUNT(id), COUNT(city) FROM {ks}people"),
    ("theta join", "SELECT p.id, c.region FROM {ks}people p, {ks}cities c WHERE p.city < c.city AND p.id < 200",
     None, "SELECT COUNT(id), COUNT(city) FROM {ks}people WHERE id < 200"),
    ("in sub-query", "SELECT id FROM {ks}people WHERE team IN (SELECT team FROM {ks}teams WHERE label < 'label-5')",
     None, "SELECT COUNT(id), COUNT(team) FROM {ks}people"),
    ("in big sub-query", "SELECT id FROM {ks}people WHERE name IN (SELECT name FROM {ks}people WHERE id < 2000)",
     None, "SELECT COUNT(id), COUNT(name) FROM {ks}people"),
    ("not in sub-query",
     "SELECT id FROM {ks}people WHERE city NOT IN (SELECT city FROM {ks}cities WHERE region <> 'region-3')", None,
     "SELECT COUNT(id), COUNT(city) FROM {ks}people"),
    # IN lists of integers over a column that is not the key, tested on every row: small values, one value
    # beyond INTEGER, signs folded, and 100 small values (held as texts).
    ("in short", "SELECT COUNT(*) FROM {ks}people WHERE team IN (1, 2, 3, 4, 5)", None,
     "SELECT COUNT(team) FROM {ks}people"),
    ("in short wide", "SELECT COUNT(*) FROM {ks}people WHERE team IN (70000, 1, 2, 3, 4)", None,
     "SELECT COUNT(team) FROM {ks}people"),
    ("in short signs", "SELECT COUNT(*) FROM {ks}people WHERE team IN (-(-1), -(-2), 3, -(-70000), 5)", None,
     "SELECT COUNT(team) FROM {ks}people"),
    ("in 100", "SELECT COUNT(*) FROM {ks}people WHERE team IN (%s)" % ", ".join(str(i * 7) for i in range(100)),
     None, "SELECT COUNT(team) FROM {ks}people"),
    # Correlated sub-queries over cities, evaluated again for every row of people.
    ("corr exists", "SELECT COUNT(*) FROM {ks}people p WHERE EXISTS (SELECT * FROM {ks}cities c WHERE "
     "c.city = p.city AND c.region <> 'region-3')", None, "SELECT COUNT(city) FROM {ks}people"),
    ("corr not exists", "SELECT COUNT(*) FROM {ks}people p WHERE NOT EXISTS (SELECT * FROM {ks}cities c WHERE "
     "c.region = 'region-2' AND c.city = p.city)", None, "SELECT COUNT(city) FROM {ks}people"),
    ("corr scalar", "SELECT COUNT(*) FROM {ks}people p WHERE p.team < 100 * (SELECT COUNT(*) FROM {ks}cities c "
     "WHERE c.city < p.city)", None, "SELECT COUNT(team), COUNT(city) FROM {ks}people"),
    ("corr in", "SELECT COUNT(*) FROM {ks}people p WHERE p.city IN (SELECT c.city FROM {ks}cities c WHERE "
     "c.region > p.name)", None, "SELECT COUNT(city), COUNT(name) FROM {ks}people"),
    ("corr join where", "SELECT COUNT(*) FROM {ks}people p JOIN {ks}cities c ON p.city = c.city WHERE EXISTS "
     "(SELECT * FROM {ks}cities d WHERE d.region = c.region AND d.city > p.city)", None,
     "SELECT COUNT(city) FROM {ks}people"),
    ("corr or", "SELECT COUNT(*) FROM {ks}people p WHERE p.grp < 10000 OR EXISTS (SELECT * FROM {ks}cities c "
     "WHERE c.city = p.city AND c.region = 'region-1')", None, "SELECT COUNT(grp), COUNT(city) FROM {ks}people"),
    # Joins whose inner side reads no outer row but is filtered by the engine (a range of the partition key,
    # a column that is no key): the inner side is read from Cassandra once, not once per outer row.
    ("cross filtered", "SELECT COUNT(*) FROM {ks}people a, {ks}people b WHERE a.id < 200 AND b.id < 10", None,
     "SELECT COUNT(id) FROM {ks}people"),
    ("cross filtered all", "SELECT COUNT(*) FROM {ks}people a, {ks}people b WHERE a.grp >= 0 AND b.id < 10", None,
     "SELECT COUNT(id), COUNT(grp) FROM {ks}people"),
    ("equi range filter", "SELECT COUNT(*) FROM {ks}people a JOIN {ks}people b ON a.city = b.city AND b.team < a.team"
     " WHERE b.grp < 75000 AND a.id < 200", None, "SELECT COUNT(id), COUNT(city), COUNT(team) FROM {ks}people"),
    ("equi range filter all", "SELECT COUNT(*) FROM {ks}people a JOIN {ks}people b ON a.city = b.city AND "
     "b.team < a.team WHERE b.grp < 75000", None, "SELECT COUNT(city), COUNT(team), COUNT(grp) FROM {ks}people"),
    ("corr derived", "SELECT d.region, COUNT(*) FROM (SELECT c.region FROM {ks}people p JOIN {ks}cities c ON "
     "p.city = c.city WHERE EXISTS (SELECT * FROM {ks}cities e WHERE e.region = c.region AND e.city > p.city)) d "
     "GROUP BY d.region", None, "SELECT COUNT(city) FROM {ks}people"),
]


def make_rows(count):
    generator = random.Random(20261214)
    letters = "abcdefghijklmnopqrstuvwxyz"
    people = []
    for i in range(count):
        name = "".join(generator.choice(letters) for _ in range(8 + generator.randrange(17)))
        # A twentieth of the teams named in people have no row in teams.
        people.append((i, name, "city-%d" % generator.randrange(100), generator.randrange(TEAMS * 21 // 20),
                       generator.randrange(100000)))
    cities = [("city-%d" % i, "region-%d" % (i % 7)) for i in range(100)]
    teams = [(i, "label-%d" % generator.randrange(TEAMS)) for i in range(TEAMS)]
    return people, cities, teams


def bench_session(host, port, keyspace):
    """A session on the node with the keyspace and its table of loaded row
    counts made; returns the cluster and the session."""
    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    session.default_timeout = 120
    session.execute(
        "CREATE KEYSPACE IF NOT EXISTS %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"
        % keyspace)
    session.execute("CREATE TABLE IF NOT EXISTS %s.loaded (name text PRIMARY KEY, rows int)" % keyspace)
    return cluster, session


def load_table(session, keyspace, table, columns, rows, layout=None):
    """(Re)loads keyspace.table, made with the CQL column list columns, with
    rows unless the loaded table records that many rows already (under the
    name layout, where the columns changed since tables of the name table
    were loaded)."""
    mark = layout or table
    loaded = session.execute("SELECT rows FROM %s.loaded WHERE name = '%s'" % (keyspace, mark)).one()
    if loaded is not None and loaded[0] == len(rows):
        return
    session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
    session.execute("CREATE TABLE %s.%s (%s)" % (keyspace, table, columns))
    names = ", ".join(column.split()[0] for column in columns.split(", ") if "PRIMARY KEY (" not in column)
    insert = session.prepare("INSERT INTO %s.%s (%s) VALUES (%s)"
                             % (keyspace, table, names, ", ".join("?" * len(names.split(", ")))))
    execute_concurrent_with_args(session, insert, rows, concurrency=200)
    session.execute("INSERT INTO %s.loaded (name, rows) VALUES ('%s', %d)" % (keyspace, mark, len(rows)))


def load(host, port, count, people, cities, teams):
    cluster, session = bench_session(host, port, KEYSPACE)
    loaded = session.execute("SELECT rows FROM %s.loaded WHERE name = 'people'" % KEYSPACE).one()
    if loaded is None or loaded[0] != count * 10 + LAYOUT:
        for table in ("people", "cities", "teams"):
            session.execute("DROP TABLE IF EXISTS %s.%s" % (KEYSPACE, table))
        session.execute("CREATE TABLE %s.people (id int PRIMARY KEY, name text, city text, team int, grp int)"
                        % KEYSPACE)
        session.execute("CREATE TABLE %s.cities (city text PRIMARY KEY, region text)" % KEYSPACE)
        session.execute("CREATE TABLE %s.teams (team int PRIMARY KEY, label text)" % KEYSPACE)
        # The results are consumed as they come: millions of them held at once do not fit in memory.
        for table, columns, rows in (("people", "id, name, city, team, grp", people),
                                     ("cities", "city, region", cities), ("teams", "team, label", teams)):
            insert = session.prepare("INSERT INTO %s.%s (%s) VALUES (%s)" % (
                KEYSPACE, table, columns, ", ".join("?" * len(columns.split(", ")))))
            for _ in execute_concurrent_with_args(session, insert, rows, concurrency=200, results_generator=True):
                pass
        session.execute("INSERT INTO %s.loaded (name, rows) VALUES ('people', %d)" % (KEYSPACE, count * 10 + LAYOUT))
    cluster.shutdown()


def written_bytes():
    with open("/proc/self/io") as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def cell(value):
    """A number in one spelling for both engines (a SUM may come as an integer or a double)."""
    if isinstance(value, (int, float, decimal.Decimal)) and not isinstance(value, bool):
        return "%.12g" % float(value)
    return value


def digest(rows, ordered_on):
    """The rows as a multiset, and the order of the ordered column when the query fixes one."""
    summary = hashlib.sha256()
    for row in sorted(repr(tuple(cell(value) for value in row)) for row in rows):
        summary.update(row.encode())
    if ordered_on is not None:
        for row in rows:
            summary.update(repr(row[ordered_on]).encode())
    return summary.hexdigest()[:16]


def resident_kib(field):
    """A size of /proc/self/status in KiB: VmRSS now, VmHWM the peak."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds():
    """The process's CPU time so far, all threads."""
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def in_child(body, ordered_on):
    """Runs body in a child process; returns its (cpu seconds, written MiB, rows, peak MiB, digest, wall
    seconds, statement cpu seconds). The body returns the rows and the CPU its statement took."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if 0 == pid:
        os.close(read_end)
        try:
            before = cpu_seconds()
            started = time.monotonic()
            written = written_bytes()
            resident = resident_kib("VmRSS")
            rows, statement = body()
            cpu = cpu_seconds() - before
            peak = max(resident_kib("VmHWM") - resident, 0) / 1024.0
            mib = (written_bytes() - written) / 1048576.0
            wall = time.monotonic() - started
            os.write(write_end, ("%f %f %d %f %s %f %f" % (cpu, mib, len(rows), peak, digest(rows, ordered_on), wall,
                                                          statement)).encode())
        except Exception as error:
            # The run goes on; the query's line says it failed, and why.
            sys.stderr.write("%s\n" % error)
        finally:
            os._exit(0)
    os.close(write_end)
    answer = os.read(read_end, 200).decode()
    os.close(read_end)
    os.waitpid(pid, 0)
    if not answer:
        return None
    cpu, written, rows, peak, summary, wall, statement = answer.split()
    return float(cpu), float(written), int(rows), float(peak), summary, float(wall), float(statement)


def repeated(runs):
    """The median of each figure of runs (lists from in_child), the digest of the first run, and the least CPU;
    None when a run failed."""
    if not runs or None in runs:
        return None, None
    medians = []
    for position, first in enumerate(runs[0]):
        if isinstance(first, str):
            medians.append(first)
        else:
            medians.append(statistics.median(run[position] for run in runs))
    return tuple(medians), min(run[0] for run in runs)


def write_memory_limit(home, limit):
    """Makes the driver of a process with this home folder read the memory limit (MB): it reads its settings
    from the home folder when none lie beside the library."""
    with open(os.path.join(home, ".orvel.cassandraodbc.ini"), "w") as settings:
        settings.write("[Driver]\nMemoryManagerMemoryLimit = %s\n" % limit)


def write_sqlite(path, tables):
    """Writes tables (name: (CQL columns, SQLite columns, rows)) into a SQLite file."""
    database = sqlite3.connect(path)
    for name, (_, columns, rows) in tables.items():
        database.execute("CREATE TABLE %s (%s)" % (name, columns))
        database.executemany("INSERT INTO %s VALUES (%s)" % (name, ", ".join("?" * len(rows[0]))), rows)
    database.commit()
    database.close()


def odbc_query(dsn, text):
    def body():
        limit = os.environ.get("ORVEL_BENCH_MEMORY_LIMIT_MB")
        if limit:
            home = tempfile.mkdtemp(dir=HOMES)
            write_memory_limit(home, limit)
            os.environ["HOME"] = home
        connection = pyodbc.connect("DSN=%s;%s" % (dsn, os.environ.get("ORVEL_BENCH_CONNECTION_KEYS", "")),
                                    autocommit=True)
        cursor = connection.cursor()
        started = cpu_seconds()
        cursor.execute(text)
        rows = []
        while True:
            batch = cursor.fetchmany(1000)
            if not batch:
                break
            rows.extend(batch)
        statement = cpu_seconds() - started
        connection.close()
        return rows, statement
    return body


def drivers_of(arguments, default_count):
    """The (name, library) pairs, "driver" and an optional "baseline", from
    DRIVER_LIBRARY [BASELINE_DRIVER_LIBRARY] [ROWS]; and the row count."""
    if not arguments:
        sys.exit(__doc__)
    drivers = [("driver", os.path.abspath(arguments[0]))]
    arguments = arguments[1:]
    if arguments and not arguments[0].isdigit():
        drivers.append(("baseline", os.path.abspath(arguments[0])))
        arguments = arguments[1:]
    return drivers, int(arguments[0]) if arguments else default_count


def register(drivers, host, port):
    """A data source NAME_dsn (QueryMode 0) for each driver, through unixODBC's settings files."""
    directory = tempfile.mkdtemp(dir=HOMES)
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        for name, library in drivers:
            ini.write("[%s]\nDriver = %s\nThreading = 0\n" % (name, library))
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        for name, _ in drivers:
            ini.write("[%s_dsn]\nDriver = %s\nHost = %s\nPort = %s\nQueryMode = 0\n\n" % (name, name, host, port))
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    os.environ["ODBCINI"] = os.path.join(directory, "odbc.ini")


def main():
    drivers, count = drivers_of(sys.argv[1:], 20000)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    people, cities, teams = make_rows(count)
    load(host, port, count, people, cities, teams)
    register(drivers, host, port)

    database = sqlite3.connect(":memory:")
    database.execute("CREATE TABLE people (id INTEGER, name TEXT, city TEXT, team INTEGER, grp INTEGER)")
    database.execute("CREATE TABLE cities (city TEXT, region TEXT)")
    database.execute("CREATE TABLE teams (team INTEGER, label TEXT)")
    database.executemany("INSERT INTO people VALUES (?, ?, ?, ?, ?)", people)
    database.executemany("INSERT INTO cities VALUES (?, ?)", cities)
    database.executemany("INSERT INTO teams VALUES (?, ?)", teams)
    database.commit()

    def sqlite_query(text):
        def body():
            started = cpu_seconds()
            rows = database.execute(text).fetchall()
            return rows, cpu_seconds() - started
        return body

    repeats = max(int(os.environ.get("ORVEL_BENCH_REPEATS", "1")), 1)
    print("%d people, 100 cities, %d teams; CPU seconds, MiB written, rows, peak memory; ratio to SQLite, and in brackets the"
          " ratio with what the rows cost to arrive taken off (the same columns read and counted); the statement's"
          " CPU (execute and fetch) and its ratio to SQLite's" % (count, TEAMS))
    if repeats > 1:
        print("medians of %d runs; min: the least CPU of a run" % repeats)
    mismatches = 0
    chosen = os.environ.get("ORVEL_BENCH_QUERIES")
    for label, query, ordered_on, arrival in QUERIES:
        if chosen and label not in chosen.split(","):
            continue
        line = "%-16s" % label
        runs = {name: [] for name in ["sqlite"] + [name for name, _ in drivers]}
        arrivals = {name: [] for name, _ in drivers}
        # The libraries in turn, so that a slower moment of the machine falls on each alike.
        for _ in range(repeats):
            runs["sqlite"].append(in_child(sqlite_query(query.format(ks="")), ordered_on))
            for name, _ in drivers:
                runs[name].append(in_child(odbc_query(name + "_dsn", query.format(ks=KEYSPACE + ".")), ordered_on))
                arrivals[name].append(in_child(odbc_query(name + "_dsn", arrival.format(ks=KEYSPACE + ".")), None))
        measured, least = repeated(runs["sqlite"])
        line += "  sqlite %7.3f s %7.1f MiB %7d peak %6.1f MiB" % measured[:4]
        if repeats > 1:
            line += " min %7.3f s" % least
        for name, _ in drivers:
            figures, least = repeated(runs[name])
            rows_in, _ = repeated(arrivals[name])
            if not figures or not rows_in:
                line += "  %s failed" % name
                continue
            line += "  %s %7.3f s %7.1f MiB %7d peak %6.1f MiB wall %7.3f s" % ((name,) + figures[:4] + figures[5:6])
            if repeats > 1:
                line += " min %7.3f s" % least
            line += " (%.1fx [%.1fx])" % (figures[0] / max(measured[0], 1e-3),
                                         max(figures[0] - rows_in[0], 0.0) / max(measured[0], 1e-3))
            line += " statement %7.3f s (%.1fx)" % (figures[6], figures[6] / max(measured[6], 1e-3))
            if figures[4] != measured[4]:
                line += " ROWS DIFFER"
                mismatches += 1
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's" % mismatches)


if __name__ == "__main__":
    main()
