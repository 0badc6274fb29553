"""A self-join of long text under a memory limit, and a long IN list, in SQL
mode through unixODBC, against SQLite on the same rows.

Loads large_join_bench.lt (id int PRIMARY KEY, n int, s text, g int; ROWS
rows, s of 150 characters shared by rows 2k and 2k + 1, n = id, g = id // 2) and large_join_bench.ls
(6,000 texts of 400 to 700 characters, for a UNION of long values) on the plain test node
once per row count, then runs each query through each driver library
(QueryMode 0) in a process of its own with MemoryManagerMemoryLimit as given,
and through Python's sqlite3 on an in-memory copy of the rows. The figures are
the query's CPU time (user + system), its peak resident memory, the bytes it
wrote (the engine's swap files), and the rows it fetched; the size of the
rows (ids and texts) is printed beside them. Every result is compared with
SQLite's (as a multiset); a difference fails the run. Beside the ratio of
CPU to SQLite's, in brackets, is the ratio with what the rows cost to arrive
taken off: the CPU of a query that reads the same columns and only counts
them, once per reading of the table.

Usage: /usr/bin/python3 bench/large_join_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] [IN_VALUES] (default 200,000 rows and an IN
list of 200,000 values). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port);
ORVEL_BENCH_MEMORY_LIMIT_MB (default 4) is the driver's memory limit, or
a comma-separated list of limits: each driver then runs at each limit, and
the bytes written at each are given beside those of the first limit (more
memory never writes more);
ORVEL_BENCH_QUERIES (labels, comma-separated) runs only those queries;
ORVEL_BENCH_KEYSPACE (default large_join_bench) holds the rows;
ORVEL_BENCH_ROUNDS (default 1) runs every contender that many times, in
turn, and gives the median CPU (CPU is noisy on a shared machine). Not a
test: it prints figures.
"""
import atexit
import json
import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from sql_mode_sort_join_bench import bench_session, load_table, digest, odbc_query, written_bytes

# Runs of other row counts at once reload the table: give them keyspaces of their own.
KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "large_join_bench")
TEXT_LENGTH = 150


def text_of(pair):
    seed = "%08d-" % pair
    return (seed * (TEXT_LENGTH // len(seed) + 1))[:TEXT_LENGTH]


def make_rows(count):
    return [(i, i, text_of(i // 2), i // 2) for i in range(count)]


# Long texts for whole-value comparisons: LONG_TEXTS of 400 to 700
# characters sharing their first 300 in 21 groups (longer than a sort's
# cell, so that comparisons read them through the long-values cache).
LONG_TEXTS = 6000


def make_long_rows():
    rows = []
    for i in range(LONG_TEXTS):
        prefix = (("group%02d-" % (i % 21)) * 40)[:300]
        tail = "".join(chr(ord("a") + (i * 7919 + j * 31) % 26) for j in range(100 + (i * 37) % 301))
        rows.append((i, prefix + tail))
    return rows


def queries(in_values):
    in_list = ", ".join(str(v) for v in range(in_values))
    return [
        ("self-join", "SELECT a.id, b.id FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s WHERE a.id < b.id"),
        ("in list", "SELECT id FROM {ks}lt WHERE n IN (%s)" % in_list),
        # What a sort of the inner side's columns writes, beside the join's.
        ("sort", "SELECT id, s FROM {ks}lt ORDER BY s"),
        ("distinct join", "SELECT DISTINCT a.s FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s WHERE a.id < b.id"),
        ("group join", "SELECT a.s, COUNT(*), MAX(b.id) FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s GROUP BY a.s"),
        # The same groups by an int key.
        ("int group join", "SELECT a.g, COUNT(*), MAX(b.id) FROM {ks}lt a JOIN {ks}lt b ON a.g = b.g GROUP BY a.g"),
        # A sort of a join's matches, beside the index that fills first.
        ("order join", "SELECT a.id, b.id FROM {ks}lt a JOIN {ks}lt b ON a.s = b.s AND a.id < b.id ORDER BY a.n"),
        # A cross join reads its cached inner side again for each outer row.
        ("order cached join", "SELECT a.id, b.id, b.s FROM {ks}lt a CROSS JOIN {ks}lt b WHERE a.id < 3"
                              " ORDER BY b.s, a.id"),
        # Whole long values compared by a sort, against a DISTINCT that hashes them.
        ("union long", "SELECT s FROM {ks}ls UNION SELECT s FROM {ks}ls"),
        ("distinct long", "SELECT DISTINCT CONCAT(s, '') FROM {ks}ls"),
    ]


# label: (a query reading the columns the query reads and only counting them, how many times the query reads them).
ARRIVALS = {
    "self-join": ("SELECT COUNT(id), COUNT(s) FROM {ks}lt", 2),
    "sort": ("SELECT COUNT(id), COUNT(s) FROM {ks}lt", 1),
    "distinct join": ("SELECT COUNT(id), COUNT(s) FROM {ks}lt", 2),
    "group join": ("SELECT COUNT(id), COUNT(s) FROM {ks}lt", 2),
    "int group join": ("SELECT COUNT(id), COUNT(g) FROM {ks}lt", 2),
    "order join": ("SELECT COUNT(id), COUNT(n), COUNT(s) FROM {ks}lt", 2),
}


def load(host, port, rows):
    cluster, session = bench_session(host, port, KEYSPACE)
    load_table(session, KEYSPACE, "lt", "id int PRIMARY KEY, n int, s text, g int", rows, "lt with g")
    load_table(session, KEYSPACE, "ls", "id int PRIMARY KEY, s text", make_long_rows())
    cluster.shutdown()


def peak_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def child(kind, target, text):
    """Runs one query in this process; prints its figures as JSON."""
    before_written = written_bytes()
    before = resource.getrusage(resource.RUSAGE_SELF)
    if "sqlite" == kind:
        database = sqlite3.connect(target)
        # The SQLite of the machine may predate its CONCAT.
        database.create_function("concat", -1, lambda *parts: "".join(p for p in parts if p is not None))
        rows = database.execute(text).fetchall()
    else:
        rows, _ = odbc_query(target, text)()
    after = resource.getrusage(resource.RUSAGE_SELF)
    print(json.dumps({"cpu": (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime),
                      "peak": peak_mib(),
                      "written": (written_bytes() - before_written) / 1048576.0,
                      "rows": len(rows), "digest": digest(rows, None)}))


def run_child(kind, target, text, environment):
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", kind, target],
                          input=text.encode(), stdout=subprocess.PIPE, env=environment)
    if 0 != done.returncode or not done.stdout:
        return None
    return json.loads(done.stdout.decode().strip().splitlines()[-1])


def median_figures(runs):
    """The run of median CPU among runs (None when one failed); every run's rows must agree."""
    if not runs or any(run is None for run in runs):
        return None
    ordered = sorted(runs, key=lambda run: run["cpu"])
    chosen = dict(ordered[len(ordered) // 2])
    if any(run["digest"] != chosen["digest"] for run in runs):
        chosen["digest"] = None
    return chosen


def main():
    if len(sys.argv) > 1 and "--child" == sys.argv[1]:
        child(sys.argv[2], sys.argv[3], sys.stdin.read())
        return
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    drivers = [("driver", os.path.abspath(sys.argv[1]))]
    arguments = sys.argv[2:]
    if arguments and not arguments[0].isdigit():
        drivers.append(("baseline", os.path.abspath(arguments[0])))
        arguments = arguments[1:]
    count = int(arguments[0]) if arguments else 200000
    in_values = int(arguments[1]) if len(arguments) > 1 else 200000
    limits = os.environ.get("ORVEL_BENCH_MEMORY_LIMIT_MB", "4").split(",")
    limit = limits[0]
    rounds = max(int(os.environ.get("ORVEL_BENCH_ROUNDS", "1")), 1)
    host, _, port = os.environ["ORVEL_TEST_CASSANDRA_PLAIN"].rpartition(":")
    rows = make_rows(count)
    load(host, port, rows)

    directory = tempfile.mkdtemp(prefix="orvel-large-join-bench-")
    # The folder holds a copy of the rows for SQLite (about 190 MiB at 500,000 rows).
    atexit.register(shutil.rmtree, directory, True)
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        for name, library in drivers:
            ini.write("[%s]\nDriver = %s\nThreading = 0\n" % (name, library))
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        for name, _ in drivers:
            ini.write("[%s_dsn]\nDriver = %s\nHost = %s\nPort = %s\nQueryMode = 0\n\n" % (name, name, host, port))
    # odbc_query writes the driver's settings (in a home folder of its own) for ORVEL_BENCH_MEMORY_LIMIT_MB:
    # one limit per child.
    environments = {each: dict(os.environ, ODBCSYSINI=directory, ODBCINSTINI="odbcinst.ini",
                               ODBCINI=os.path.join(directory, "odbc.ini"), HOME=directory,
                               ORVEL_BENCH_MEMORY_LIMIT_MB=each) for each in limits}
    environment = environments[limit]
    # Each driver at each limit; the first limit's runs keep the driver's own name.
    contenders = [(name if each == limit else "%s@%sMB" % (name, each), name, environments[each])
                  for each in limits for name, _ in drivers]
    database_file = os.path.join(directory, "rows.sqlite")
    database = sqlite3.connect(database_file)
    database.execute("CREATE TABLE lt (id INTEGER, n INTEGER, s TEXT, g INTEGER)")
    database.executemany("INSERT INTO lt VALUES (?, ?, ?, ?)", rows)
    database.execute("CREATE TABLE ls (id INTEGER, s TEXT)")
    database.executemany("INSERT INTO ls VALUES (?, ?)", make_long_rows())
    database.commit()
    database.close()

    data_mib = sum(len(str(i)) + len(s) for i, _, s, _ in rows) / 1048576.0
    print("%d rows of %d characters (%.1f MiB of ids and texts), memory limit %s MB; CPU s, peak MiB, MiB written,"
          " rows" % (count, TEXT_LENGTH, data_mib, ", ".join(limits)))
    mismatches = 0
    chosen = os.environ.get("ORVEL_BENCH_QUERIES")
    for label, query in queries(in_values):
        if chosen and label not in chosen.split(","):
            continue
        line = "%-10s" % label
        if "in list" == label:
            line += " (%d values, %.1f MiB of text)" % (in_values, len(query) / 1048576.0)
        # Contenders in turn, each round.
        runs = {"sqlite": [], "arrival": {}}
        for _ in range(rounds):
            runs["sqlite"].append(run_child("sqlite", database_file, query.format(ks=""), environment))
            for contender, name, setting in contenders:
                runs.setdefault(contender, []).append(
                    run_child("odbc", name + "_dsn", query.format(ks=KEYSPACE + "."), setting))
                if label in ARRIVALS and contender == name:
                    runs["arrival"].setdefault(name, []).append(run_child(
                        "odbc", name + "_dsn", ARRIVALS[label][0].format(ks=KEYSPACE + "."), environment))
        expected = median_figures(runs["sqlite"])
        line += "\n  sqlite   %7.2f s %7.1f MiB peak %7.1f MiB written %7d rows" % (
            expected["cpu"], expected["peak"], expected["written"], expected["rows"])
        measured = {}
        for contender, name, _ in contenders:
            figures = median_figures(runs[contender])
            if figures is None:
                line += "\n  %-8s failed" % contender
                continue
            measured[contender] = figures
            line += "\n  %-8s %7.2f s %7.1f MiB peak %7.1f MiB written %7d rows" % (
                contender, figures["cpu"], figures["peak"], figures["written"], figures["rows"])
            if contender != name and name in measured:
                first = measured[name]
                line += " (written %.2fx, CPU %.2fx the %s MB run's)" % (
                    figures["written"] / max(first["written"], 1e-3), figures["cpu"] / max(first["cpu"], 1e-3),
                    limit)
                if figures["written"] > 1.25 * first["written"] + 1.0:
                    line += " WRITES MORE"
            if label in ARRIVALS and contender == name:
                times = ARRIVALS[label][1]
                rows_in = median_figures(runs["arrival"][name])
                if rows_in is not None:
                    line += " (%.1fx [%.1fx], arrival %.2f s)" % (
                        figures["cpu"] / max(expected["cpu"], 1e-3),
                        max(figures["cpu"] - times * rows_in["cpu"], 0.0) / max(expected["cpu"], 1e-3),
                        times * rows_in["cpu"])
            if figures["digest"] != expected["digest"]:
                line += " ROWS DIFFER"
                mismatches += 1
        if "driver" in measured and "baseline" in measured:
            new, old = measured["driver"], measured["baseline"]
            line += "\n  driver/baseline: CPU %.2fx, peak %.2fx, written %.2fx" % (
                new["cpu"] / max(old["cpu"], 1e-3), new["peak"] / max(old["peak"], 1e-3),
                new["written"] / max(old["written"], 1e-3))
        print(line, flush=True)
    if mismatches:
        sys.exit("%d results differ from SQLite's" % mismatches)


if __name__ == "__main__":
    main()
