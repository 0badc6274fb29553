"""What the pyodbc scripts of the tools tests share: a session on the plain
test node with the script's keyspace made (and a table loaded through it),
the bytes the process has written (a temporary table that swaps writes whole
blocks), the driver settings a process runs with, and child processes that
run queries under a memory limit."""
import atexit
import os
import pickle
import shutil
import sys
import tempfile

from cassandra.cluster import Cluster
from cassandra.concurrent import execute_concurrent_with_args


def keyspace_session(keyspace):
    """A session on ORVEL_TEST_CASSANDRA_PLAIN (host:port) with the keyspace made; returns (cluster, session)."""
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    session.default_timeout = 60
    session.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}" % keyspace)
    return cluster, session


def load_table(keyspace, table, columns, rows):
    """Makes keyspace.table anew with the CQL columns ("id int PRIMARY KEY, word text") and inserts the rows
    (tuples in column order) on ORVEL_TEST_CASSANDRA_PLAIN."""
    names = ", ".join(column.split()[0] for column in columns.split(","))
    cluster, session = keyspace_session(keyspace)
    session.execute("DROP TABLE IF EXISTS %s.%s" % (keyspace, table))
    session.execute("CREATE TABLE %s.%s (%s)" % (keyspace, table, columns))
    insert = session.prepare("INSERT INTO %s.%s (%s) VALUES (%s)" % (keyspace, table, names,
                                                                    ", ".join("?" * len(names.split(", ")))))
    execute_concurrent_with_args(session, insert, rows, concurrency=100, raise_on_first_error=True)
    cluster.shutdown()


def written_bytes():
    with open("/proc/self/io") as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def resident_bytes(field):
    """The process's VmRSS or VmHWM (the peak resident size) in bytes."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return 0


def restart_peak_resident():
    """Starts the peak resident size again from the present one; returns the present one."""
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    return resident_bytes("VmRSS")


# Settings homes of children (which end by os._exit) lie in one folder the parent removes as it ends.
_SETTINGS_HOMES = tempfile.mkdtemp(prefix="orvel-settings-")
atexit.register(shutil.rmtree, _SETTINGS_HOMES, True)


def use_memory_limit(limit, strategy=None):
    """Makes the driver this process loads read MemoryManagerMemoryLimit = limit (MB; None: no settings
    file, the defaults), and MemoryManagerStrategy = strategy where given: it reads its settings from the
    home folder when none lie beside the library."""
    home = tempfile.mkdtemp(dir=_SETTINGS_HOMES)
    if limit is not None:
        with open(os.path.join(home, ".orvel.cassandraodbc.ini"), "w") as settings:
            settings.write("[Driver]\nMemoryManagerMemoryLimit = %d\n" % limit)
            if strategy is not None:
                settings.write("MemoryManagerStrategy = %d\n" % strategy)
    os.environ["HOME"] = home


def run_queries_in_child(dsn, limit, statements, path, normal=lambda value: value, keys="", peak=False):
    """Forks a child whose driver reads the given limit (None: no settings file) and runs the statements in
    SQL mode (QueryMode 0), with the further connection keys ("UseSqlWVarchar=1;"); it pickles (rows or "error ...", whether it swapped) per statement to path, each
    cell passed through normal, and with peak the bytes the process grew by while it ran as a third item.
    Returns the child's pid."""
    pid = os.fork()
    if 0 != pid:
        return pid
    code = 0
    try:
        use_memory_limit(limit)
        import pyodbc
        connection = pyodbc.connect("DSN=%s;QueryMode=0;%s" % (dsn, keys), autocommit=True)
        cursor = connection.cursor()
        results = []
        for statement in statements:
            before = written_bytes()
            resident = restart_peak_resident()
            try:
                cursor.execute(statement)
                rows = [tuple(normal(value) for value in row) for row in cursor.fetchall()]
            except pyodbc.Error as error:
                rows = "error %s" % error
            swapped = written_bytes() - before >= (256 << 10)
            results.append((rows, swapped, resident_bytes("VmHWM") - resident) if peak else (rows, swapped))
        connection.close()
        with open(path, "wb") as output:
            pickle.dump(results, output)
    except Exception as error:  # reported by the parent as a missing result
        print("child error %s" % error)
        code = 1
    finally:
        sys.stdout.flush()
        os._exit(code)


def results_per_mode(dsn, modes, statements, normal=lambda value: value, keys="", peak=False):
    """Runs the statements in one child per (name, memory limit) mode, all at once (run_queries_in_child,
    with the connection keys and peak); the children's results by mode name, None where a child left none."""
    folder = tempfile.mkdtemp(prefix="orvel-results-")
    children = [run_queries_in_child(dsn, limit, statements, os.path.join(folder, name), normal, keys, peak)
                for name, limit in modes]
    for pid in children:
        os.waitpid(pid, 0)
    results = {}
    for name, _ in modes:
        path = os.path.join(folder, name)
        results[name] = None
        if os.path.exists(path):
            with open(path, "rb") as answers:
                results[name] = pickle.load(answers)
    # Each run leaves hundreds of MiB of results: runs of the suite would fill the disk.
    shutil.rmtree(folder, ignore_errors=True)
    return results
