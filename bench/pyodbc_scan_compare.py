"""pyodbc through the driver library against the Python Cassandra driver.

Reads every value of cqlclient_bench.mixed (1,000,000 rows of ten mixed
columns, loaded by DriverCQLScanBench or CQLClientBench) in rounds, both
clients in this one process: pyodbc over unixODBC and the driver library in
CQL mode (it reads each cell with SQLGetData), and the Python Cassandra
driver with tuple_factory and pages of 5,000 rows. Every other round pyodbc
goes first. Prints this process's CPU time per row of each (all threads) per
round, then minimum, median and maximum over the rounds, of each and of their
ratio.

Usage: /usr/bin/python3 bench/pyodbc_scan_compare.py DRIVER_LIBRARY [ROUNDS]
(default 5 rounds). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port).
The driver is registered with Threading = 0, as its installation says (the
driver is thread-safe, so unixODBC serialises nothing);
ORVEL_BENCH_THREADING=3 measures it under unixODBC's default serialisation.
Run a Release build of the driver library. Not a test: it prints its figures.
"""
import os
import resource
import statistics
import sys
import tempfile

import pyodbc
from cassandra.cluster import EXEC_PROFILE_DEFAULT, Cluster, ExecutionProfile
from cassandra.query import SimpleStatement, tuple_factory

COLUMNS = "id, big, name, ratio, flag, ts, uid, amount, data, nums"
TABLE = "cqlclient_bench.mixed"
ROWS = 1000000


def process_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def consume(rows, checksum):
    """The same work per value for both clients."""
    count = 0
    for row in rows:
        for value in row:
            checksum ^= hash(value) if not isinstance(value, list) else sum(value)
        count += 1
    return count, checksum


def scan_pyodbc(connection):
    cursor = connection.cursor()
    cursor.execute(f"SELECT {COLUMNS} FROM {TABLE}")
    count = 0
    checksum = 0
    while True:
        rows = cursor.fetchmany(5000)
        if not rows:
            break
        read, checksum = consume(rows, checksum)
        count += read
    cursor.close()
    return count


def scan_python(session):
    statement = SimpleStatement(f"SELECT {COLUMNS} FROM {TABLE}", fetch_size=5000)
    count, _ = consume(session.execute(statement), 0)
    return count


def measured(scan):
    start = process_cpu()
    count = scan()
    if count != ROWS:
        sys.exit(f"read {count} rows, expected {ROWS}")
    return (process_cpu() - start) / count * 1e6


def spread(values):
    return f"{min(values):.3f}  {statistics.median(values):.3f}  {max(values):.3f}"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    driver = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")

    threading = os.environ.get("ORVEL_BENCH_THREADING", "0")
    directory = tempfile.mkdtemp(prefix="orvel-pyodbc-bench-")
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        ini.write(f"[OrvelCassandra]\nDriver = {driver}\nThreading = {threading}\n")
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        ini.write(f"[OrvelBench]\nDriver = OrvelCassandra\nHost = {host}\nPort = {port}\nQueryMode = 1\n")
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    os.environ["ODBCINI"] = os.path.join(directory, "odbc.ini")
    connection = pyodbc.connect("DSN=OrvelBench", autocommit=True)

    profile = ExecutionProfile(row_factory=tuple_factory, request_timeout=120)
    cluster = Cluster([host], port=int(port), protocol_version=4,
                      execution_profiles={EXEC_PROFILE_DEFAULT: profile})
    session = cluster.connect()

    # One warm-up of each, then the rounds.
    measured(lambda: scan_python(session))
    measured(lambda: scan_pyodbc(connection))
    odbc, python, ratios = [], [], []
    print(f"rows per scan: {ROWS}, ten columns; us CPU per row of this process")
    for round_number in range(rounds):
        if round_number % 2 == 0:
            p = measured(lambda: scan_python(session))
            o = measured(lambda: scan_pyodbc(connection))
        else:
            o = measured(lambda: scan_pyodbc(connection))
            p = measured(lambda: scan_python(session))
        odbc.append(o)
        python.append(p)
        ratios.append(o / p)
        print(f"round {round_number + 1}: python driver {p:.3f}, pyodbc {o:.3f}, ratio {o / p:.2f}x")
    print("over the rounds               min    median   max")
    print(f"python driver (us per row)  {spread(python)}")
    print(f"pyodbc (us per row)         {spread(odbc)}")
    print(f"ratio pyodbc/python         {spread(ratios)}")
    print(f"ratio of the totals         {sum(odbc) / sum(python):.3f}")
    connection.close()
    cluster.shutdown()


if __name__ == "__main__":
    main()
