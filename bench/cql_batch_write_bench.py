"""Batched literal writes in CQL mode: CPU per row of two driver libraries.

Each SQLExecDirect sends one BEGIN UNLOGGED BATCH of BATCH literal INSERTs
(QueryMode 1: the text goes to Cassandra as it is), ROWS rows in all, through
pyodbc over unixODBC (registered with Threading = 0). The two libraries
(the baseline first, e.g. a Release build of the previous main, then the one
measured) run in turn in fresh processes, ROUNDS times each, in this one run;
each process measures its own CPU (user + system, all threads) over the
writes only. Prints microseconds of CPU per row for each library (median of
its rounds) and the ratio measured / baseline. Each run's row count is
checked (SELECT COUNT(*) through the driver, outside the measurement).

Usage: /usr/bin/python3 bench/cql_batch_write_bench.py BASELINE_LIBRARY LIBRARY [ROWS] [ROUNDS]
(default 20,000 rows, 5 rounds). Run Release builds. The node is
ORVEL_TEST_CASSANDRA_PLAIN (host:port), e.g. from
  ORVEL_CASSANDRA_NET=127.0.13 scripts/cassandra start plain
  eval "$(ORVEL_CASSANDRA_NET=127.0.13 scripts/cassandra env)"
The keyspace orvel_batch_bench is created if missing and left in place.
Not a test: it prints its figures.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile

KEYSPACE = "orvel_batch_bench"
TABLE = KEYSPACE + ".writes"
BATCH = 50


def process_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def connect(driver):
    import pyodbc
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    directory = tempfile.mkdtemp(prefix="orvel-batch-bench-")
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        ini.write("[OrvelCassandra]\nDriver = %s\nThreading = 0\n" % driver)
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    return pyodbc.connect("DRIVER={OrvelCassandra};Host=%s;Port=%s;QueryMode=1" % (host, port), autocommit=True)


def batches(count):
    """The batch texts: about 100 clustering rows per partition."""
    texts = []
    for start in range(0, count, BATCH):
        inserts = ["INSERT INTO %s (k, c, v, d) VALUES (%d, %d, 'value %d', %s);" % (
            TABLE, i // 100, i % 100, i, repr(i * 0.25)) for i in range(start, min(count, start + BATCH))]
        texts.append("BEGIN UNLOGGED BATCH " + " ".join(inserts) + " APPLY BATCH")
    return texts


def child(driver, count):
    """One measured run in this process: prints CPU seconds per row."""
    connection = connect(driver)
    cursor = connection.cursor()
    cursor.execute("TRUNCATE %s" % TABLE)
    texts = batches(count)
    # Warm-up: the connection's first requests, the code paths.
    for text in texts[:10]:
        cursor.execute(text)
    before = process_cpu()
    for text in texts:
        cursor.execute(text)
    spent = process_cpu() - before
    written = cursor.execute("SELECT COUNT(*) FROM %s" % TABLE).fetchone()[0]
    if written != count:
        sys.exit("%d rows written, %d expected" % (written, count))
    print(spent / count)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        child(sys.argv[2], int(sys.argv[3]))
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    libraries = [os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    setup = connect(libraries[1]).cursor()
    setup.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                  "{'class': 'SimpleStrategy', 'replication_factor': 1}" % KEYSPACE)
    setup.execute("CREATE TABLE IF NOT EXISTS %s (k int, c int, v text, d double, PRIMARY KEY (k, c))" % TABLE)
    setup.connection.close()
    figures = [[], []]
    for _ in range(rounds):
        for which, library in enumerate(libraries):
            out = subprocess.run([sys.executable, __file__, "--child", library, str(count)], check=True,
                                 capture_output=True, text=True).stdout
            figures[which].append(float(out.strip().splitlines()[-1]))
    medians = [statistics.median(f) * 1e6 for f in figures]
    print("%d rows, batches of %d, %d rounds each" % (count, BATCH, rounds))
    for name, median, runs in zip(("baseline", "measured"), medians, figures):
        print("%-9s %7.2f us CPU/row  (runs: %s)" % (name, median, ", ".join("%.2f" % (r * 1e6) for r in runs)))
    print("ratio measured / baseline: %.3f" % (medians[1] / medians[0]))


if __name__ == "__main__":
    main()
