#!/usr/bin/env python3
"""The README's registration followed word for word on private files: the
odbcinst.ini section it gives (the library's path put in), then the set-up
tool adding a data source through it, the installer's property list of the
driver, and SQLConfigDataSource; the section scripts/run writes; the quick
start's environment line with its pyodbc example and its isql line; and the
logging settings it gives (their folder made private), which log the CQL
sent to the plain test node (ORVEL_TEST_CASSANDRA_PLAIN; fails without it)."""

import argparse
import ctypes
import os
import re
import subprocess
import sys
import tempfile


def indented_block_after(text, marker):
    """The first indented block of the README after the marker line."""
    lines = text[text.index(marker):].splitlines()[1:]
    block = []
    for line in lines:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            break
    return "\n".join(block) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--tool", required=True)
    arguments = parser.parse_args()
    failures = []
    endpoint = os.environ.get("ORVEL_TEST_CASSANDRA_PLAIN", "")
    if not endpoint:
        print("FAIL: ORVEL_TEST_CASSANDRA_PLAIN is not set")
        return 1
    host, port = endpoint.rsplit(":", 1)

    def expect(condition, message):
        if not condition:
            failures.append(message)

    readme = open(os.path.join(arguments.source, "README.md")).read()
    section = indented_block_after(readme, "To register the driver in the system's own files instead")
    section = section.replace("/path/to/build/lib/libcassandraodbc.so", arguments.driver)
    name = re.search(r"^\[(.+)\]$", section, re.M).group(1)
    name_of_driver = name
    expect("Setup = " + arguments.driver in section, "the README's section has no Setup line:\n" + section)

    run_script = open(os.path.join(arguments.source, "scripts", "run")).read()
    run_section = run_script[run_script.index('cat >"$run_dir/odbcinst.ini"'):]
    run_section = run_section[:run_section.index("INI\n", run_section.index("\n"))]
    expect("Setup = $driver" in run_section, "scripts/run registers no Setup library:\n" + run_section)

    with tempfile.TemporaryDirectory(prefix="h7-readme-") as folder:
        os.makedirs(os.path.join(folder, "home"))
        with open(os.path.join(folder, "odbcinst.ini"), "w") as file:
            file.write(section)
        open(os.path.join(folder, "odbc.ini"), "w").close()
        os.environ.update(ODBCSYSINI=folder, ODBCINSTINI="odbcinst.ini",
                          ODBCINI=os.path.join(folder, "odbc.ini"), HOME=os.path.join(folder, "home"))

        tool = subprocess.run([arguments.tool, "--no-dialog", "add", name, "DSN=ReadmeTool", "Host=" + host,
                               "Port=" + port, "QueryMode=1"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        expect(tool.returncode == 0, "the tool failed (%d): %s%s" % (tool.returncode, tool.stdout, tool.stderr))
        expect("could not be found" not in tool.stderr, "the tool lacks its messages: " + tool.stderr)
        odbc_ini = open(os.path.join(folder, "odbc.ini")).read()
        expect("[ReadmeTool]" in odbc_ini, "the tool wrote no data source:\n" + odbc_ini)

        odbcinst = ctypes.CDLL("libodbcinst.so.2")
        odbcinst.SQLConfigDataSource.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_char_p,
                                                  ctypes.c_char_p]
        added = odbcinst.SQLConfigDataSource(None, 1, name.encode(),
                                             b"DSN=ReadmeInstaller\0Host=127.0.0.1\0Port=9042\0\0")
        expect(added == 1, "SQLConfigDataSource failed")
        properties = ctypes.c_void_p()
        odbcinst.ODBCINSTConstructProperties.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
        listed = odbcinst.ODBCINSTConstructProperties(name.encode(), ctypes.byref(properties))
        expect(listed == 0, "the installer lists no properties of the driver (%d)" % listed)
        if listed == 0:
            odbcinst.ODBCINSTDestructProperties(ctypes.byref(properties))

        # The environment the README gives, set in a repository's root, serves pyodbc in any folder.
        keyspace = "h88_readme_pyodbc"
        prepare = ("import pyodbc, sys\n"
                   "c = pyodbc.connect('DSN=ReadmeTool', autocommit=True)\n"
                   "c.execute(\"CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                   "{'class': 'SimpleStrategy', 'replication_factor': 1}\")\n"
                   "c.execute('CREATE TABLE IF NOT EXISTS %s.cities (name text PRIMARY KEY, country text, "
                   "population bigint)')\n"
                   "c.execute(\"INSERT INTO %s.cities (name, country, population) VALUES ('Kyoto', 'Japan', 1463723)\")\n"
                   "print(c.getinfo(pyodbc.SQL_DRIVER_NAME))\n") % (keyspace, keyspace, keyspace)
        prepared = subprocess.run(["/usr/bin/python3", "-c", prepare], capture_output=True, text=True, timeout=60)
        expect(prepared.returncode == 0, "the keyspace was not made: " + prepared.stdout + prepared.stderr)
        expect(prepared.stdout.strip() == os.path.basename(arguments.driver),
               "SQL_DRIVER_NAME is not the library's file name: " + prepared.stdout)
        repository = os.path.join(folder, "repository")
        os.makedirs(os.path.join(repository, "build", "run"))
        with open(os.path.join(repository, "build", "run", "odbcinst.ini"), "w") as file:
            file.write(section)
        data_source = indented_block_after(readme, "to `/etc/odbc.ini` or `~/.odbc.ini`:")
        data_source = re.sub(r"^Host = .*$", "Host = " + host, data_source, flags=re.M)
        data_source = re.sub(r"^Port = .*$", "Port = " + port, data_source, flags=re.M)
        data_source = re.sub(r"^DefaultKeyspace = .*$", "DefaultKeyspace = " + keyspace, data_source, flags=re.M)
        with open(os.path.join(repository, "build", "run", "odbc.ini"), "w") as file:
            file.write(data_source)
        environment = indented_block_after(readme, "Any ODBC application reaches the same data source")
        snippet = indented_block_after(readme, "example pyodbc:")
        elsewhere = os.path.join(folder, "elsewhere")
        os.makedirs(elsewhere)
        shell = "cd %s\n%scd %s\nexec /usr/bin/python3 -" % (repository, environment, elsewhere)
        clean = {key: value for key, value in os.environ.items() if not key.startswith("ODBC")}
        pyodbc = subprocess.run(["bash", "-c", shell], input=snippet, env=clean, capture_output=True, text=True,
                                timeout=60)
        expect(pyodbc.returncode == 0 and "Kyoto" in pyodbc.stdout,
               "the README's pyodbc example failed outside the repository's root:\n%s\n%s%s"
               % (environment, pyodbc.stdout, pyodbc.stderr))
        # The quick start's isql line, on the same data source.
        isql_line = indented_block_after(readme, "then isql (`quit` leaves it):")
        expect(isql_line.startswith("isql "), "the quick start has no isql line:\n" + isql_line)
        shell = "cd %s\n%scd %s\nexec %s" % (repository, environment, elsewhere, isql_line)
        isql = subprocess.run(["bash", "-c", shell], input="SELECT name FROM cities WHERE name = 'Kyoto'\nquit\n",
                              env=clean, capture_output=True, text=True, timeout=60)
        expect(isql.returncode == 0 and "| Kyoto" in isql.stdout,
               "the README's isql line failed:\n%s%s%s" % (isql_line, isql.stdout, isql.stderr))

        settings = indented_block_after(readme, "example, in `~/.orvel.cassandraodbc.ini`:")
        # The driver makes the log folder.
        logs = os.path.join(folder, "logs")
        settings = re.sub(r"^LogPath = .*$", "LogPath = " + logs, settings, flags=re.M)
        expect("LogLevel = " in settings, "the README gives no LogLevel:\n" + settings)
        with open(os.path.join(folder, "home", ".orvel.cassandraodbc.ini"), "w") as file:
            file.write(settings)
        isql = subprocess.run(["isql", "-b", "ReadmeTool"], input="SELECT release_version FROM system.local\n",
                              capture_output=True, text=True, timeout=60)
        expect(isql.returncode == 0, "isql failed: " + isql.stdout + isql.stderr)
        logged = ""
        for name in os.listdir(logs):
            logged += open(os.path.join(logs, name), errors="replace").read()
        expect("CQL sent to Cassandra: SELECT release_version FROM system.local" in logged,
               "the log holds no CQL sent:\n" + logged[-2000:])
        # As many files as the README says, for the driver and for the one connection.
        counts = re.search(r"(\w+) files? for the driver and (\w+) per connection", " ".join(readme.split()))
        words = {"one": 1, "two": 2, "three": 3}
        files = os.listdir(logs)
        connection_files = [name for name in files if "_connection_" in name]
        expect(counts is not None and words.get(counts.group(1)) == len(files) - len(connection_files)
               and words.get(counts.group(2)) == len(connection_files),
               "the README's log files %s are not those written: %r" % (counts and counts.group(0), files))
        # A connection without Port uses 9042, and its log says so.
        if port == "9042":
            for name in files:
                os.remove(os.path.join(logs, name))
            connect = ("import pyodbc\n"
                       "pyodbc.connect('DRIVER={%s};Host=%s', autocommit=True).execute('SELECT 1')\n"
                       % (name_of_driver, host))
            connected = subprocess.run(["/usr/bin/python3", "-c", connect], capture_output=True, text=True,
                                       timeout=60)
            logged = "".join(open(os.path.join(logs, name), errors="replace").read() for name in os.listdir(logs))
            expect(connected.returncode == 0 and "COConnection::Connect: Port: 9042\n" in logged,
                   "the connection log's port: %s%s" % (connected.stderr, re.findall(r"Port: .*", logged)))

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
