"""Writes in SQL mode through the driver library against the Python Cassandra driver.

Inserts the same ROWS rows (k int, c int, v text, d double) into one table on
one node three ways, in this one process, truncating the table before each:
  1. pyodbc over unixODBC in QueryMode 0 with fast_executemany on, called with
     chunks of 1,000 rows: each chunk is one SQLExecute of a parameter array
     bound with SQLBindParameter and SQL_ATTR_PARAMSET_SIZE 1,000;
  2. pyodbc executemany with fast_executemany off (one SQLExecute per row);
  3. the Python Cassandra driver: a prepared INSERT run by
     cassandra.concurrent.execute_concurrent_with_args (concurrency 100);
and, as the floor of one SQLExecute per row, a fifth of the rows as literal
INSERTs through pyodbc in QueryMode 1 (CQL mode: each execute is the text
sent as one query, one round trip to the node, no SQL engine).
Each run's row count is checked afterwards (SELECT COUNT(*) through the Python
driver, outside the measurement). Prints rows per second (wall clock) and
microseconds of this process's CPU (user + system, all threads, from
resource.getrusage) per row of each, and their ratios to the Python driver.

Usage: /usr/bin/python3 bench/sql_mode_write_bench.py DRIVER_LIBRARY [ROWS]
(default 100,000 rows). DRIVER_LIBRARY is the built libcassandraodbc.so
(e.g. build/lib/libcassandraodbc.so; run a RelWithDebInfo or Release build).
The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port), e.g. from
  ORVEL_CASSANDRA_NET=127.0.13 scripts/cassandra start plain
  eval "$(ORVEL_CASSANDRA_NET=127.0.13 scripts/cassandra env)"
The keyspace orvel_write_bench is created if missing and left in place.
Not a test: it prints its figures.
"""
import os
import resource
import sys
import tempfile
import time

import pyodbc
from cassandra.cluster import Cluster
from cassandra.concurrent import execute_concurrent_with_args

KEYSPACE = "orvel_write_bench"
TABLE = KEYSPACE + ".writes"
INSERT = "INSERT INTO %s (k, c, v, d) VALUES (?, ?, ?, ?)" % TABLE
ARRAY_SIZE = 1000


def process_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def make_rows(count):
    """About 100 clustering rows per partition, a short text and a double each."""
    return [(i // 100, i % 100, "value %d" % i, i * 0.25) for i in range(count)]


def write_array(connection, rows):
    cursor = connection.cursor()
    cursor.fast_executemany = True
    for start in range(0, len(rows), ARRAY_SIZE):
        cursor.executemany(INSERT, rows[start:start + ARRAY_SIZE])
    cursor.close()


def write_executemany(connection, rows):
    cursor = connection.cursor()
    cursor.fast_executemany = False
    cursor.executemany(INSERT, rows)
    cursor.close()


def write_cql_literals(connection, rows):
    cursor = connection.cursor()
    for row in rows:
        cursor.execute("INSERT INTO %s (k, c, v, d) VALUES (%d, %d, '%s', %r)" % ((TABLE,) + row))
    cursor.close()


def write_python(session, rows):
    prepared = session.prepare("INSERT INTO %s (k, c, v, d) VALUES (?, ?, ?, ?)" % TABLE)
    results = execute_concurrent_with_args(session, prepared, rows, concurrency=100,
                                           raise_on_first_error=True)
    failed = [result for result in results if not result.success]
    if failed:
        sys.exit("python driver: %d inserts failed" % len(failed))


def measured(session, name, write, rows):
    session.execute("TRUNCATE %s" % TABLE)
    cpu = process_cpu()
    wall = time.perf_counter()
    write(rows)
    wall = time.perf_counter() - wall
    cpu = process_cpu() - cpu
    written = session.execute("SELECT COUNT(*) FROM %s" % TABLE, timeout=120).one()[0]
    if written != len(rows):
        sys.exit("%s: %d rows in the table, expected %d" % (name, written, len(rows)))
    return name, len(rows) / wall, cpu / len(rows) * 1e6, wall


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    driver = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")

    directory = tempfile.mkdtemp(prefix="orvel-write-bench-")
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        ini.write("[OrvelCassandra]\nDriver = %s\nThreading = 0\n" % driver)
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        ini.write("[OrvelBench]\nDriver = OrvelCassandra\nHost = %s\nPort = %s\n" % (host, port))
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    os.environ["ODBCINI"] = os.path.join(directory, "odbc.ini")

    cluster = Cluster([host], port=int(port), protocol_version=4)
    session = cluster.connect()
    session.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}" % KEYSPACE)
    session.execute("DROP TABLE IF EXISTS %s" % TABLE)
    # The table is made through the driver's own CREATE TABLE in SQL mode.
    connection = pyodbc.connect("DSN=OrvelBench;QueryMode=0", autocommit=True)
    cql_connection = pyodbc.connect("DSN=OrvelBench;QueryMode=1", autocommit=True)
    connection.cursor().execute(
        "CREATE TABLE %s (k int, c int, v text, d double, PRIMARY KEY (k, c))" % TABLE)
    cluster.refresh_schema_metadata()

    rows = make_rows(count)
    # A small warm-up of each path (connections, prepared statements, caches).
    warm = make_rows(2000)
    write_array(connection, warm)
    write_executemany(connection, warm[:200])
    write_python(session, warm)
    write_cql_literals(cql_connection, warm[:200])

    results = [
        measured(session, "python driver execute_concurrent", lambda r: write_python(session, r), rows),
        measured(session, "sql mode, parameter array 1,000", lambda r: write_array(connection, r), rows),
        measured(session, "sql mode, pyodbc executemany", lambda r: write_executemany(connection, r), rows),
        measured(session, "cql mode, literal execute (floor)", lambda r: write_cql_literals(cql_connection, r),
                 rows[:max(1, count // 5)]),
    ]
    baseline = results[0]
    print("%d rows each (the floor: %d) into %s; CPU is this process's (all threads)"
          % (count, max(1, count // 5), TABLE))
    print("%-34s %10s %10s %8s %10s %10s" % ("", "rows/s", "us CPU/row", "wall s", "rate/py", "CPU/py"))
    for name, rate, cpu, wall in results:
        print("%-34s %10.0f %10.1f %8.2f %10.2f %10.2f" % (
            name, rate, cpu, wall, rate / baseline[1], cpu / baseline[2]))
    connection.close()
    cql_connection.close()
    cluster.shutdown()


if __name__ == "__main__":
    main()
