"""Reading a collection's text with SQLGetData in pieces against reading it
whole, in the same run: a list<int> of 10,000 elements and a map<int, int>
of 5,000 entries (and, as the yardstick, a text column of the list's length)
in CQL mode (QueryMode 1), and a tuple holding the list in SQL mode
(QueryMode 0, where a list is a table of its own), read as SQL_C_CHAR into
one buffer that holds the value, then in 1,024-byte and 256-byte pieces
(the list also as SQL_C_WCHAR).
Prints the process CPU per read (the median of the rounds) and each piece
size's ratio to the whole read; the goal is at most 2x. Each call costs
the Python harness (ctypes) about a microsecond, of the order of a whole
read's CPU over 400 calls: the harness's own cost, the same number of
SQLGetData calls on a null handle (the Driver Manager answers
SQL_INVALID_HANDLE, no driver is called), is measured in the same run and
the ratio without it printed beside.

The reads call the Driver Manager directly (ctypes), as an application that
picks its own buffer does. Usage: /usr/bin/python3 bench/chunked_read_bench.py
DRIVER_LIBRARY [ROUNDS] (default 30). The node is ORVEL_TEST_CASSANDRA_PLAIN
(host:port); the keyspace is chunked_read_bench unless ORVEL_BENCH_KEYSPACE
names another. Not a test: it prints figures. Run a Release build.
"""
import ctypes
import os
import statistics
import sys
import tempfile
import time

from cassandra.cluster import Cluster

KEYSPACE = os.environ.get("ORVEL_BENCH_KEYSPACE", "chunked_read_bench")
LIST_ELEMENTS = 10000
MAP_ENTRIES = 5000
PIECES = (1024, 256)

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_NTS, SQL_CLOSE, SQL_C_CHAR, SQL_C_WCHAR = -3, 0, 1, -8
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA = 0, 1, 100

odbc = ctypes.CDLL("libodbc.so.2")
odbc.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                            ctypes.POINTER(ctypes.c_long)]
odbc.SQLExecDirect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
odbc.SQLFetch.argtypes = [ctypes.c_void_p]
odbc.SQLFreeStmt.argtypes = [ctypes.c_void_p, ctypes.c_ushort]
odbc.SQLAllocHandle.argtypes = [ctypes.c_short, ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
odbc.SQLSetEnvAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
odbc.SQLGetDiagRec.argtypes = [ctypes.c_short, ctypes.c_void_p, ctypes.c_short, ctypes.c_char_p,
                               ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_short,
                               ctypes.POINTER(ctypes.c_short)]
odbc.SQLDriverConnect.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_short,
                                  ctypes.c_void_p, ctypes.c_short, ctypes.c_void_p, ctypes.c_ushort]


def load(host, port):
    """The table (id, l list<int>, m map<int, int>, t text, p tuple<list<int>>), its row 1 holding the
    values; the length of the list's text."""
    cluster = Cluster([host], port=port)
    session = cluster.connect()
    session.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}" % KEYSPACE)
    session.execute("DROP TABLE IF EXISTS %s.pieces" % KEYSPACE)
    session.execute("CREATE TABLE %s.pieces (id int PRIMARY KEY, l list<int>, m map<int, int>, t text, "
                    "p frozen<tuple<list<int>>>)" % KEYSPACE)
    elements = [i * 7919 - 40000000 for i in range(LIST_ELEMENTS)]
    entries = {i * 104729: -i for i in range(MAP_ENTRIES)}
    text = "[" + ", ".join(str(e) for e in elements) + "]"
    insert = session.prepare("INSERT INTO %s.pieces (id, l, m, t, p) VALUES (1, ?, ?, ?, ?)" % KEYSPACE)
    session.execute(insert, (elements, entries, text, (elements,)))
    cluster.shutdown()
    return len(text)


def register(driver, host, port):
    directory = tempfile.mkdtemp(prefix="chunked_read_bench")
    with open(os.path.join(directory, "odbcinst.ini"), "w") as ini:
        ini.write("[bench]\nDriver = %s\n" % driver)
    with open(os.path.join(directory, "odbc.ini"), "w") as ini:
        ini.write("[bench_dsn]\nDriver = bench\nHost = %s\nPort = %s\n" % (host, port))
    os.environ["ODBCSYSINI"] = directory
    os.environ["ODBCINSTINI"] = "odbcinst.ini"
    os.environ["ODBCINI"] = os.path.join(directory, "odbc.ini")


def connect(mode):
    environment, connection, statement = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(environment))
    odbc.SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
    odbc.SQLAllocHandle(SQL_HANDLE_DBC, environment, ctypes.byref(connection))
    text = ("DSN=bench_dsn;QueryMode=%d" % mode).encode()
    if odbc.SQLDriverConnect(connection, None, text, SQL_NTS, None, 0, None, 0) not in (0, 1):
        sys.exit("cannot connect in QueryMode %d" % mode)
    odbc.SQLAllocHandle(SQL_HANDLE_STMT, connection, ctypes.byref(statement))
    return statement


def diagnostic(statement):
    state, message = ctypes.create_string_buffer(6), ctypes.create_string_buffer(1024)
    native, length = ctypes.c_int(), ctypes.c_short()
    odbc.SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, ctypes.byref(native), message, 1024, ctypes.byref(length))
    return (state.value + b" " + message.value).decode(errors="replace")


def read(statement, query, buffer, c_type):
    """One execution, fetch and read of the value in pieces of the buffer's size as c_type: its length in
    bytes."""
    piece = len(buffer)
    executed = odbc.SQLExecDirect(statement, query, SQL_NTS)
    fetched = odbc.SQLFetch(statement) if executed in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) else None
    if fetched not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        sys.exit("%s: execution %s, fetch %s: %s" % (query.decode(), executed, fetched, diagnostic(statement)))
    indicator = ctypes.c_long()
    indicator_pointer = ctypes.byref(indicator)
    get_data = odbc.SQLGetData
    total = 0
    calls = 0
    terminator = 2 if c_type == SQL_C_WCHAR else 1
    while True:
        result = get_data(statement, 1, c_type, buffer, piece, indicator_pointer)
        calls += 1
        if result == SQL_SUCCESS:
            total += indicator.value
            break
        if result != SQL_SUCCESS_WITH_INFO:
            sys.exit("SQLGetData failed (%d)" % result)
        total += piece - terminator
    odbc.SQLFreeStmt(statement, SQL_CLOSE)
    return total, calls


def harness(calls, buffer, c_type):
    """The read loop's own cost: as many calls as a read makes, on a null handle."""
    indicator = ctypes.c_long()
    indicator_pointer = ctypes.byref(indicator)
    get_data = odbc.SQLGetData
    total = 0
    piece = len(buffer)
    for _ in range(calls):
        if get_data(None, 1, c_type, buffer, piece, indicator_pointer) != -2:
            sys.exit("SQLGetData on a null handle did not answer SQL_INVALID_HANDLE")
        total += piece
    return total


def cpu_per_read(statement, query, piece, c_type, rounds):
    """Median CPU of a read and of the harness's share of it; the read's length."""
    times = []
    harness_times = []
    length = 0
    buffer = ctypes.create_string_buffer(piece)
    for _ in range(rounds):
        started = time.process_time()
        length, calls = read(statement, query, buffer, c_type)
        times.append(time.process_time() - started)
        started = time.process_time()
        harness(calls, buffer, c_type)
        harness_times.append(time.process_time() - started)
    return statistics.median(times), statistics.median(harness_times), length


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    host, _, port = os.environ.get("ORVEL_TEST_CASSANDRA_PLAIN", "127.0.0.1:9042").partition(":")
    text_length = load(host, int(port or 9042))
    register(os.path.abspath(sys.argv[1]), host, port or "9042")
    print("list<int> of %d elements (%d characters), map<int, int> of %d entries, %d rounds"
          % (LIST_ELEMENTS, text_length, MAP_ENTRIES, rounds))
    worst = 0.0
    worst_driver = 0.0
    for mode, label, columns in ((1, "CQL mode", ("l", "m", "t", "l wide")), (0, "SQL mode", ("p",))):
        statement = connect(mode)
        for column in columns:
            c_type = SQL_C_WCHAR if column.endswith(" wide") else SQL_C_CHAR
            query = ("SELECT %s FROM %s.pieces WHERE id = 1" % (column.split()[0], KEYSPACE)).encode()
            whole, whole_harness, length = cpu_per_read(statement, query, 4 * text_length + 16, c_type, rounds)
            figures = ["%s %s: whole %.3f ms" % (label, column, whole * 1e3)]
            for piece in PIECES:
                cpu, cpu_harness, pieced = cpu_per_read(statement, query, piece, c_type, rounds)
                if pieced != length:
                    sys.exit("%s %s: %d bytes in pieces of %d, %d whole" % (label, column, pieced, piece, length))
                ratio = cpu / whole if whole > 0 else float("inf")
                driver = whole - whole_harness
                ratio_driver = (cpu - cpu_harness) / driver if driver > 0 else float("inf")
                if column != "t":
                    worst = max(worst, ratio)
                    worst_driver = max(worst_driver, ratio_driver)
                figures.append("%d-byte pieces %.3f ms (%.2fx; harness %.3f ms, %.2fx without it)"
                               % (piece, cpu * 1e3, ratio, cpu_harness * 1e3, ratio_driver))
            print(", ".join(figures), flush=True)
    print("worst collection ratio %.2fx, %.2fx without the harness's calls (goal: at most 2x)"
          % (worst, worst_driver))


if __name__ == "__main__":
    main()
