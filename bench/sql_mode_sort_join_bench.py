"""ORDER BY, DISTINCT, GROUP BY and joins in SQL mode over Cassandra rows,
through unixODBC and one or two driver libraries, against SQLite on the
same rows.

Loads engine_bench.people (id int, name text, city text; ROWS rows, names of
8 to 24 letters, 100 cities) and engine_bench.cities (city text, region
text; 100 rows) on the plain test node once per row count, then runs each
query through each driver library (QueryMode 0: parsed and executed by the
SQL engine) and through Python's sqlite3 on an in-memory copy of the rows.
Each query runs in a child process of its own; the figures are its CPU time
(user + system, all threads), the bytes it wrote (the engine's swap files)
and the rows it fetched. Text columns are described as the driver describes
them by default (VARCHAR of StringColumnLength 4000).

Usage: /usr/bin/python3 bench/sql_mode_sort_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 20,000 rows; a baseline library,
such as an earlier build, runs the same queries in the same run). The node
is ORVEL_TEST_CASSANDRA_PLAIN (host:port). Not a test: it prints figures.
"""
import os
import random
import resource
import sqlite3
import sys
import tempfile

import pyodbc
from cassandra.cluster import Cluster
from cassandra.concurrent import execute_concurrent_with_args

KEYSPACE = "engine_bench"
QUERIES = [
    ("order by", "SELECT id, name, city FROM {ks}people ORDER BY name"),
    ("distinct", "SELECT DISTINCT city FROM {ks}people"),
    ("group by", "SELECT city, COUNT(*) FROM {ks}people GROUP BY city"),
    ("equi-join", "SELECT p.id, c.region FROM {ks}people p JOIN {ks}cities c ON p.city = c.city"),
    ("left join", "SELECT p.id, c.region FROM {ks}people p LEFT OUTER JOIN {ks}cities c ON p.city = c.city"),
    ("theta join", "SELECT p.id, c.region FROM {ks}people p, {ks}cities c WHERE p.city < c.city AND p.id < 200"),
    ("in sub-query", "SELECT id FROM {ks}people WHERE city IN (SELECT city FROM {ks}cities)"),
    ("in big sub-query", "SELECT id FROM {ks}people WHERE name IN (SELECT name FROM {ks}people WHERE id < 2000)"),
    ("not in sub-query",
     "SELECT id FROM {ks}people WHERE city NOT IN (SELECT city FROM {ks}cities WHERE region <> 'region-3')"),
]


def make_rows(count):
    generator = random.Random(20261214)
    letters = "abcdefghijklmnopqrstuvwxyz"
    people = []
    for i in range(count):
        name = "".join(generator.choice(letters) for _ in range(8 + generator.randrange(17)))
        people.append((i, name, "city-%d" % generator.randrange(100)))
    cities = [("city-%d" % i, "region-%d" % (i % 7)) for i in range(100)]
    return people, cities


def load(host, port, count, people, cities):
    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    session.execute(
        "CREATE KEYSPACE IF NOT EXISTS %s WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}"
        % KEYSPACE)
    session.execute("CREATE TABLE IF NOT EXISTS %s.loaded (name text PRIMARY KEY, rows int)" % KEYSPACE)
    loaded = session.execute("SELECT rows FROM %s.loaded WHERE name = 'people'" % KEYSPACE).one()
    if loaded is None or loaded[0] != count:
        session.execute("DROP TABLE IF EXISTS %s.people" % KEYSPACE)
        session.execute("DROP TABLE IF EXISTS %s.cities" % KEYSPACE)
        session.execute("CREATE TABLE %s.people (id int PRIMARY KEY, name text, city text)" % KEYSPACE)
        session.execute("CREATE TABLE %s.cities (city text PRIMARY KEY, region text)" % KEYSPACE)
        insert = session.prepare("INSERT INTO %s.people (id, name, city) VALUES (?, ?, ?)" % KEYSPACE)
        execute_concurrent_with_args(session, insert, people, concurrency=100)
        insert = session.prepare("INSERT INTO %s.cities (city, region) VALUES (?, ?)" % KEYSPACE)
        execute_concurrent_with_args(session, insert, cities, concurrency=100)
        session.execute("INSERT INTO %s.loaded (name, rows) VALUES ('people', %d)" % (KEYSPACE, count))
    cluster.shutdown()


def written_bytes():
    with open("/proc/self/io") as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def in_child(body):
    """Runs body in a child process; returns its (cpu seconds, written MiB, rows)."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if 0 == pid:
        os.close(read_end)
        try:
            before = resource.getrusage(resource.RUSAGE_SELF)
            written = written_bytes()
            rows = body()
            after = resource.getrusage(resource.RUSAGE_SELF)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            os.write(write_end, ("%f %f %d" % (cpu, (written_bytes() - written) / 1048576.0, rows)).encode())
        finally:
            os._exit(0)
    os.close(write_end)
    answer = os.read(read_end, 200).decode()
    os.close(read_end)
    os.waitpid(pid, 0)
    if not answer:
        return None
    cpu, written, rows = answer.split()
    return float(cpu), float(written), int(rows)


def odbc_query(directory, dsn, text):
    def body():
        connection = pyodbc.connect("DSN=" + dsn, autocommit=True)
        cursor = connection.cursor()
        cursor.execute(text)
        rows = 0
        while True:
            batch = cursor.fetchmany(1000)
            if not batch:
                break
            rows += len(batch)
        connection.close()
        return rows
    return body


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    drivers = [("driver", os.path.abspath(sys.argv[1]))]
    arguments = sys.argv[2:]
    if arguments and not arguments[0].isdigit():
        drivers.append(("baseline", os.path.abspath(arguments[0])))
        arguments = arguments[1:]
    count = int(arguments[0]) if arguments else 20000
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    people, cities = make_rows(count)
    load(host, port, count, people, cities)

    directory = tempfile.mkdtemp(prefix="orvel-sql-bench-")
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        for name, library in drivers:
            ini.write("[%s]\nDriver = %s\nThreading = 0\n" % (name, library))
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        for name, _ in drivers:
            ini.write("[%s_dsn]\nDriver = %s\nHost = %s\nPort = %s\nQueryMode = 0\n\n" % (name, name, host, port))
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    os.environ["ODBCINI"] = os.path.join(directory, "odbc.ini")

    database = sqlite3.connect(":memory:")
    database.execute("CREATE TABLE people (id INTEGER, name TEXT, city TEXT)")
    database.execute("CREATE TABLE cities (city TEXT, region TEXT)")
    database.executemany("INSERT INTO people VALUES (?, ?, ?)", people)
    database.executemany("INSERT INTO cities VALUES (?, ?)", cities)
    database.commit()

    def sqlite_query(text):
        def body():
            return sum(1 for _ in database.execute(text))
        return body

    print("%d people, 100 cities; CPU seconds, MiB written, rows" % count)
    for label, query in QUERIES:
        line = "%-16s" % label
        measured = in_child(sqlite_query(query.format(ks="")))
        line += "  sqlite %7.3f s %8.1f MiB %7d" % measured
        for name, _ in drivers:
            figures = in_child(odbc_query(directory, name + "_dsn", query.format(ks=KEYSPACE + ".")))
            line += ("  %s %7.3f s %8.1f MiB %7d" % ((name,) + figures)) if figures else "  %s failed" % name
            if figures:
                line += " (%.1fx)" % (figures[0] / max(measured[0], 1e-3))
        print(line, flush=True)


if __name__ == "__main__":
    main()
