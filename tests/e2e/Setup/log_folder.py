#!/usr/bin/env python3
"""Where the logs go: each case connects through unixODBC in a process of its
own (as root or as an ordinary user, with a home and ODBCSYSINI of its own)
with logging on in the user's settings file. A usable LogPath gets the logs;
without LogPath they go to the current folder; where no folder can be
written nothing is logged (nothing into the application's own output
either) and the connect says so once, in its 01000 warning naming the file
and the reason.
Needs the plain test node (ORVEL_TEST_CASSANDRA_PLAIN; fails without it)."""

import argparse
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile

SQL_HANDLE_ENV, SQL_HANDLE_DBC = 1, 2


def connect(connection_string):
    """The connect's return code and its diagnostic records, as JSON."""
    odbc = ctypes.CDLL("libodbc.so.2")
    env, dbc = ctypes.c_void_p(), ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(3), 0)
    odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, ctypes.byref(dbc))
    rc = odbc.SQLDriverConnect(dbc, None, connection_string.encode(), -3, None, 0, None, 0)
    records = []
    state, text = ctypes.create_string_buffer(6), ctypes.create_string_buffer(2048)
    native, length = ctypes.c_int(), ctypes.c_short()
    record = 1
    while 0 == odbc.SQLGetDiagRec(SQL_HANDLE_DBC, dbc, record, state, ctypes.byref(native), text, 2048,
                                  ctypes.byref(length)):
        records.append([state.value.decode(), text.value.decode()])
        record += 1
    odbc.SQLDisconnect(dbc)
    print(json.dumps({"rc": rc, "records": records}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver")
    parser.add_argument("--connect")
    arguments = parser.parse_args()
    if arguments.connect:
        connect(arguments.connect)
        return 0
    endpoint = os.environ.get("ORVEL_TEST_CASSANDRA_PLAIN", "")
    if not endpoint:
        print("FAIL: ORVEL_TEST_CASSANDRA_PLAIN is not set")
        return 1
    host, port = endpoint.rsplit(":", 1)
    failures = []
    folder = tempfile.mkdtemp(prefix="orvel-logs-")
    try:
        os.chmod(folder, 0o755)
        with open(os.path.join(folder, "odbcinst.ini"), "w") as ini:
            ini.write("[OrvelLogs]\nDriver = %s\nThreading = 0\n" % os.path.abspath(arguments.driver))
        home = os.path.join(folder, "home")
        os.mkdir(home)
        open(os.path.join(folder, "odbc.ini"), "w").close()
        writable = os.path.join(folder, "logs")
        os.mkdir(writable)
        unwritable = os.path.join(folder, "closed")
        os.mkdir(unwritable, 0o755)
        shutil.chown(home, "nobody", "nogroup")
        shutil.chown(writable, "nobody", "nogroup")
        cases = [
            # (what, LogPath line, user, current folder, where the logs must be or None, the reason given)
            ("a usable folder", "LogPath=" + writable, None, unwritable, writable, None),
            ("no LogPath", "", "nobody", writable, writable, None),
            ("a folder whose parent is missing", "LogPath=" + os.path.join(folder, "missing/logs"), None,
             writable, None, "No such file or directory"),
            ("no LogPath in a folder the user may not write", "", "nobody", unwritable, None,
             "Permission denied"),
            ("a LogPath the user may not write", "LogPath=" + unwritable, "nobody", writable, None,
             "Permission denied"),
            ("a new LogPath in a folder the user may not write", "LogPath=" + os.path.join(unwritable, "logs"),
             "nobody", writable, None, "Permission denied"),
        ]
        for what, log_path, user, current, logs_at, reason in cases:
            for name in os.listdir(writable):
                os.remove(os.path.join(writable, name))
            with open(os.path.join(home, ".orvel.cassandraodbc.ini"), "w") as settings:
                settings.write("[Driver]\nLogLevel=4\n%s\n" % log_path)
            environment = dict(os.environ, HOME=home, ODBCSYSINI=folder, ODBCINSTINI="odbcinst.ini",
                               ODBCINI=os.path.join(folder, "odbc.ini"))
            command = [sys.executable, os.path.abspath(__file__), "--connect",
                       "DRIVER={OrvelLogs};Host=%s;Port=%s" % (host, port)]
            if user is not None:
                command = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups"] + command
            done = subprocess.run(command, env=environment, cwd=current, capture_output=True, text=True, timeout=90)
            try:
                outcome = json.loads(done.stdout)
            except ValueError:
                failures.append("%s: no outcome: %r %r" % (what, done.stdout, done.stderr))
                continue
            warnings = [text for state, text in outcome["records"] if "01000" == state and "log file" in text]
            logs = [name for name in os.listdir(writable) if name.endswith(".log")]
            if logs_at is None:
                if outcome["rc"] != 1 or len(warnings) != 1 or "nothing is logged" not in warnings[0]:
                    failures.append("%s: no single warning: %r" % (what, outcome))
                elif reason not in warnings[0]:
                    failures.append("%s: the warning does not say %r: %r" % (what, reason, warnings[0]))
                if done.stderr.strip():
                    failures.append("%s: logged into the application's output: %r" % (what, done.stderr[:300]))
            else:
                if outcome["rc"] != 0 or warnings:
                    failures.append("%s: the connect warned: %r" % (what, outcome))
                if not logs:
                    failures.append("%s: no log in %s" % (what, logs_at))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
