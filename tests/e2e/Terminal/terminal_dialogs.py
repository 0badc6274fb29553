#!/usr/bin/env python3
"""The driver's set-up dialogs in a real terminal: tmux runs the programs,
keys are typed into its pane and the screen is read back.

Each scenario works in a folder of its own: a private odbcinst.ini naming
the driver as its own Setup library, a private odbc.ini, and the driver's
settings in a per-user file under a home of its own. The scenarios that
connect need the plain test node (ORVEL_TEST_CASSANDRA_PLAIN) and fail
without it.
"""

import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

DRIVER_NAME = "OrvelCassandra"


class Terminal:
    """A tmux server of its own with one pane running a shell."""

    def __init__(self, folder, environment):
        self.socket = "orvel-dialogs-%d" % os.getpid()
        self.environment = dict(os.environ, **environment, TERM="xterm-256color")
        self.tmux("new-session", "-d", "-x", "110", "-y", "50", "bash --norc --noprofile")
        self.tmux("set-option", "-g", "escape-time", "0")
        self.runs = 0
        self.run("cd %s" % folder)
        self.wait_exit(0)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(arguments),
                              env=self.environment, check=True, capture_output=True, text=True).stdout

    def run(self, command):
        # Each command's exit line is its own: an earlier one still on the
        # screen never answers for it.
        self.runs += 1
        self.tmux("send-keys", "-t", "0", "clear; %s; echo EXIT%d=$?" % (command, self.runs), "Enter")

    def wait_exit(self, status, timeout=20.0):
        return self.wait_for("EXIT%d=%d" % (self.runs, status), timeout)

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", "-t", "0", key)
            time.sleep(0.05)

    def type(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)
        time.sleep(0.1)

    def screen(self):
        return self.tmux("capture-pane", "-t", "0", "-p")

    def wait_for(self, text, timeout=20.0):
        deadline = time.time() + timeout
        while True:
            screen = self.screen()
            if text in screen:
                return screen
            if time.time() > deadline:
                raise AssertionError("%r did not appear on the screen:\n%s" % (text, screen))
            time.sleep(0.1)

    def focus(self, text, tries=80):
        """Tabs until the control showing text is the focused one (marked '>')."""
        for _ in range(tries):
            for line in self.screen().splitlines():
                if text.startswith("["):
                    # A button: buttons share lines, each with its own mark.
                    if (">" + text) in line:
                        return
                elif Terminal.inner(line).startswith(">") and text in line:
                    return
            self.keys("Tab")
            time.sleep(0.1)
        raise AssertionError("%r cannot be focused:\n%s" % (text, self.screen()))

    @staticmethod
    def inner(line):
        """A line of a dialog without its frame."""
        return line.strip().lstrip("|").lstrip() if "|" in line else ""

    def line_of(self, text):
        for line in self.screen().splitlines():
            if text in line:
                return line
        raise AssertionError("no line shows %r:\n%s" % (text, self.screen()))

    def is_enabled(self, text):
        """A disabled control's line (or button) is marked '~'."""
        line = self.line_of(text)
        if text.startswith("["):
            return ("~" + text) not in line
        return not Terminal.inner(line).startswith("~")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.environment, capture_output=True)


class Scenario:
    def __init__(self, arguments):
        self.arguments = arguments
        self.folder = tempfile.mkdtemp(prefix="orvel-dialogs-")
        os.mkdir(os.path.join(self.folder, "home"))
        os.mkdir(os.path.join(self.folder, "logs"))
        driver = os.path.abspath(arguments.driver)
        self.write("odbcinst.ini", "[%s]\nDriver = %s\nSetup = %s\nThreading = 0\n" % (DRIVER_NAME, driver, driver))
        self.write("odbc.ini", "")
        self.settings("")
        self.environment = {
            "HOME": os.path.join(self.folder, "home"),
            "ODBCSYSINI": self.folder,
            "ODBCINSTINI": "odbcinst.ini",
            "ODBCINI": os.path.join(self.folder, "odbc.ini"),
        }
        self.terminal = Terminal(self.folder, self.environment)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        with open(self.path(name), "w") as output:
            output.write(text)

    def read(self, name):
        with open(self.path(name)) as source:
            return source.read()

    def settings(self, extra):
        # The driver's own values go to the per-user file, never to /etc.
        self.write("home/.orvel.cassandraodbc.ini", "[Driver]\nLogLevel=0\n" + extra)

    def tool(self, *arguments):
        self.terminal.run(" ".join([self.arguments.tool] + ["'%s'" % argument for argument in arguments]))

    def run_tool(self, *arguments, user=None):
        """The tool without a terminal, as root or as an unprivileged user:
        its exit status and what it printed."""
        command = [self.arguments.tool] + list(arguments)
        if user is not None:
            command = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups"] + command
        done = self.run_detached(command)
        return done.returncode, (done.stdout + done.stderr).replace("\n", " ")

    def run_detached(self, command):
        # A session of its own: no controlling terminal, as from cron or a script.
        return subprocess.run(command, env=dict(os.environ, **self.environment), cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=90,
                              start_new_session=True)

    def add_quietly(self, name, *pairs):
        self.tool("--no-dialog", "add", DRIVER_NAME, "DSN=" + name, *pairs)
        self.terminal.wait_exit(0)

    def section(self, name):
        """The keys of a data source in odbc.ini."""
        values = {}
        current = None
        for line in self.read("odbc.ini").splitlines():
            if line.startswith("["):
                current = line.strip("[]")
            elif current == name and "=" in line:
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
        return values if current is not None and ("[%s]" % name) in self.read("odbc.ini") else None

    def close(self):
        self.terminal.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def node():
    endpoint = os.environ.get("ORVEL_TEST_CASSANDRA_PLAIN", "")
    if not endpoint:
        raise AssertionError("ORVEL_TEST_CASSANDRA_PLAIN is not set: start the plain test node "
                             "(scripts/cassandra start plain) and export its environment")
    host, _, port = endpoint.rpartition(":")
    return host, port


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def scenario_add(s):
    t = s.terminal
    s.tool("add", DRIVER_NAME)
    t.wait_for("DSN Setup")
    # Without a name OK cannot be chosen; the defaults are shown.
    expect(not t.is_enabled("[ OK ]"), "OK is enabled without a name")
    t.wait_for("[<your_cassandra_server>]")
    t.wait_for("[9042]")
    expect(not t.is_enabled("User name:"), "the user name is enabled without authentication")
    t.type("alpha")
    t.wait_for("[alpha]")
    expect(t.is_enabled("[ OK ]"), "OK stays disabled with a name")
    t.focus("Host:")
    t.keys("C-u")
    t.type("node1,node2")
    # Digits only in the port.
    t.focus("Port:")
    t.type("x")
    t.wait_for("[9042]")
    t.focus("Mechanism:")
    t.keys("Right")
    t.wait_for("< User Name and Password >")
    expect(t.is_enabled("User name:"), "the user name stays disabled with authentication")
    t.focus("User name:")
    t.type("someone")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_exit(0)
    values = s.section("alpha")
    expect(values is not None, "no section alpha:\n" + s.read("odbc.ini"))
    expect(values.get("Host") == "node1,node2", "Host: %r" % values)
    expect(values.get("AuthMech") == "1" and values.get("UID") == "someone", "credentials: %r" % values)
    expect("PWD" not in values, "the password edit reached odbc.ini: %r" % values)
    # Cancel writes nothing.
    s.tool("add", DRIVER_NAME)
    t.wait_for("DSN Setup")
    t.type("beta")
    t.keys("Escape")
    screen = t.wait_exit(1)
    expect("cancelled" in screen, "the cancel is not reported:\n" + screen)
    expect(s.section("beta") is None, "a cancelled add wrote:\n" + s.read("odbc.ini"))


def scenario_rename(s):
    t = s.terminal
    s.add_quietly("alpha", "Host=h1", "Port=9042", "DESCRIPTION=first")
    s.tool("configure", "alpha")
    t.wait_for("[alpha]")
    t.wait_for("[first]")
    # A name the installer refuses keeps the dialog open with the box.
    t.keys("C-u")
    t.type("bad[name")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_for("DSN Configuration Error")
    t.wait_for("cannot contain any of the following characters")
    t.keys("Enter")
    t.wait_for("DSN Setup")
    t.focus("Data Source Name:")
    t.keys("C-u")
    t.type("beta")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_exit(0)
    expect(s.section("alpha") is None, "the old section stays:\n" + s.read("odbc.ini"))
    values = s.section("beta")
    expect(values is not None and values.get("Host") == "h1" and values.get("DESCRIPTION") == "first",
           "renamed: %r" % values)


def scenario_tls(s):
    t = s.terminal
    for name in ("ca.pem", "client.pem", "client.key"):
        s.write(name, "x")
    s.add_quietly("alpha", "Host=h1", "Port=9042", "UseSslIdentityCheck=0")
    s.tool("configure", "alpha")
    t.wait_for("DSN Setup")
    t.focus("[ Advanced Options... ]")
    t.keys("Enter")
    t.wait_for("= Advanced Options")
    expect(not t.is_enabled("Trusted CA Certificates"), "TLS fields enabled without TLS")
    expect(not t.is_enabled("Client-side Certificate"), "client fields enabled without TLS")
    t.focus("One-way Server Verification")
    t.keys("Space")
    t.wait_for("(*) One-way")
    expect(t.is_enabled("Trusted CA Certificates"), "one-way leaves the trusted certificates disabled")
    expect(not t.is_enabled("Client-side Certificate"), "one-way enables the client certificate")
    t.wait_for("[x] Enable Server Hostname Verification")
    t.focus("Two-way Server and Client Verification")
    t.keys("Space")
    t.wait_for("(*) Two-way")
    expect(t.is_enabled("Client-side Private Key"), "two-way leaves the client key disabled")
    # The file chooser is a typed path, checked to exist.
    t.focus("Trusted CA Certificates")
    t.keys("Tab", "Enter")
    t.wait_for("Path:")
    t.keys("C-u")
    t.type(s.path("missing.pem"))
    t.keys("Enter")
    t.wait_for("DSN Configuration Error")
    t.wait_for("No readable file")
    t.keys("Enter")
    t.wait_for("Path:")
    t.keys("C-u")
    t.type(s.path("ca.pem"))
    t.keys("Enter")
    t.wait_for("[" + s.path("ca.pem") + "]")
    t.focus("Client-side Certificate")
    t.keys("C-u")
    t.type(s.path("client.pem"))
    t.focus("Client-side Private Key")
    t.keys("C-u")
    t.type(s.path("client.key"))
    t.focus("Key File Password")
    t.type("key secret")
    t.wait_for("[**********]")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_for("DSN Setup")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_exit(0)
    values = s.section("alpha")
    expected = {"SSLMode": "2", "UseSslIdentityCheck": "1", "SSLTrustedCertsPath": s.path("ca.pem"),
                "SSLUserCertsPath": s.path("client.pem"), "SSLUserKeyPath": s.path("client.key"),
                "SSLUserKeyPWD": ""}
    for key, value in expected.items():
        expect(values.get(key) == value, "%s: %r in %r" % (key, value, values))


def scenario_logging(s):
    t = s.terminal
    s.add_quietly("alpha", "Host=h1", "Port=9042")
    s.tool("configure", "alpha")
    t.wait_for("DSN Setup")
    t.focus("[ Logging Options... ]")
    t.keys("Enter")
    t.wait_for("= Logging Options")
    t.wait_for("< LOG_OFF >")
    expect(not t.is_enabled("Log Path:"), "the folder is enabled with LOG_OFF")
    expect(not t.is_enabled("Max File Size (MB):"), "the size is enabled with LOG_OFF")
    expect(t.is_enabled("[ OK ]"), "OK is disabled with LOG_OFF")
    # The import and export buttons stay hidden here.
    expect("Export Configuration" not in t.screen(), "export offered from the main dialog")
    t.focus("Log Level:")
    for _ in range(5):
        t.keys("Right")
    t.wait_for("< LOG_DEBUG >")
    expect(t.is_enabled("Log Path:"), "the folder stays disabled with LOG_DEBUG")
    expect(not t.is_enabled("[ OK ]"), "OK is enabled without a folder")
    t.focus("Log Path:")
    t.type(s.path("logs"))
    t.wait_for("[" + s.path("logs") + "]")
    expect(t.is_enabled("[ OK ]"), "OK stays disabled with a folder, a count and a size")
    t.focus("Max File Size (MB):")
    t.keys("C-u")
    t.type("5000")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_for("valid values are [0, 4096]")
    t.keys("Enter")
    t.wait_for("= Logging Options")
    t.focus("Max File Size (MB):")
    t.keys("C-u")
    t.type("64")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_for("DSN Setup")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_exit(0)
    settings = s.read("home/.orvel.cassandraodbc.ini")
    for line in ("LogLevel=5", "LogPath=" + s.path("logs"), "LogFileSize=67108864"):
        expect(line in settings.splitlines(), "%s not in the driver's settings:\n%s" % (line, settings))


def scenario_test(s):
    host, port = node()
    t = s.terminal
    s.add_quietly("alpha", "Host=" + host, "Port=" + port)
    before = s.read("odbc.ini")
    s.tool("configure", "alpha")
    t.wait_for("DSN Setup")
    t.focus("[ Test... ]")
    t.keys("Enter")
    t.wait_for("TESTS COMPLETED SUCCESSFULLY!", timeout=60)
    t.wait_for("Connection established")
    t.keys("Enter")
    t.wait_for("DSN Setup")
    # A port nothing listens on: the driver's diagnostics are shown.
    t.focus("Port:")
    t.keys("C-u")
    t.type("1")
    t.focus("[ Test... ]")
    t.keys("Enter")
    t.wait_for("TESTS COMPLETED WITH ERROR.", timeout=60)
    t.wait_for("Failed to establish connection")
    screen = t.wait_for("SQLSTATE: ")
    # The whole diagnostic, wrapped inside the box, down to the port it names.
    text = "".join(line.strip(" |+-") for line in screen.splitlines()).replace(" ", "")
    expect("connectionrefused(port1)" in text, "the diagnostic is cut:\n" + screen)
    t.keys("Escape")
    t.wait_for("DSN Setup")
    t.keys("Escape")
    t.wait_exit(1)
    expect(s.read("odbc.ini") == before, "a cancelled configure wrote:\n" + s.read("odbc.ini"))
    # The tool's own test.
    s.tool("test", "alpha")
    t.wait_for("TESTS COMPLETED SUCCESSFULLY!", timeout=60)
    t.keys("Enter")
    t.wait_exit(0)
    # Without a terminal, for a script: the results on standard output, the outcome in the exit status.
    done = s.run_detached([s.arguments.tool, "--no-dialog", "test", "alpha"])
    expect(done.returncode == 0 and "Connection established" in done.stdout
           and "TESTS COMPLETED SUCCESSFULLY!" in done.stdout, "%d %s %s" % (done.returncode, done.stdout, done.stderr))
    s.add_quietly("refused", "Host=" + host, "Port=1")
    done = s.run_detached([s.arguments.tool, "--no-dialog", "test", "refused"])
    expect(done.returncode == 1 and "TESTS COMPLETED WITH ERROR." in done.stdout
           and "connection refused" in done.stdout.lower(), "%d %s %s" % (done.returncode, done.stdout, done.stderr))


def scenario_prompt(s):
    host, port = node()
    t = s.terminal
    s.write("odbc.ini", "[pdsn]\nDriver=%s\nPort=%s\n" % (DRIVER_NAME, port))
    prompt = s.arguments.prompt
    # Not allowed by the driver's settings: the missing key fails the connect.
    t.run("%s 'DSN=pdsn;' complete" % prompt)
    t.wait_exit(1)
    expect("Host" in t.screen() and "Connection Dialog" not in t.screen(), t.screen())
    s.settings("PromptOnTerminal=1\n")
    # Cancelled: SQL_NO_DATA.
    t.run("%s 'DSN=pdsn;' complete" % prompt)
    t.wait_for("Connection Dialog")
    t.keys("Escape")
    t.wait_for("RESULT=100")
    # Completed in the dialog: the name cannot be changed, OK needs the host.
    t.run("%s 'DSN=pdsn;PWD=given' complete" % prompt)
    t.wait_for("Connection Dialog")
    expect(not t.is_enabled("Data Source Name:"), "the name is editable in a prompt")
    # The host the data source lacks shows its default.
    t.wait_for("[<your_cassandra_server>]")
    t.focus("Host:")
    t.keys("C-u")
    expect(not t.is_enabled("[ OK ]"), "OK is enabled without a host")
    t.type(host)
    t.wait_for("[%s]" % host)
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_exit(0, timeout=60)
    screen = t.screen()
    expect("RESULT=0" in screen or "RESULT=1" in screen, screen)
    expect("CONNECTED cluster=" in screen, screen)
    expect((";Host=%s;" % host) in screen.replace("\n", ""), screen)
    # Completing only what is required: the optional fields cannot be edited.
    t.run("%s 'DSN=pdsn;' required" % prompt)
    t.wait_for("Connection Dialog")
    expect(not t.is_enabled("Description:"), "the description is editable")
    expect(not t.is_enabled("Default keyspace:"), "the default keyspace is editable")
    expect(t.is_enabled("Host:"), "the host cannot be edited")
    t.keys("Escape")
    t.wait_for("RESULT=100")
    # Forced prompting shows the dialog although nothing is missing.
    t.run("%s 'DSN=pdsn;Host=%s' prompt" % (prompt, host))
    t.wait_for("Connection Dialog")
    t.focus("[ OK ]")
    t.keys("Enter")
    t.wait_for("CONNECTED cluster=", timeout=60)


def scenario_export(s):
    t = s.terminal
    # Passwords are stored only when asked for, and then for the owner's eyes only.
    os.chmod(s.path("odbc.ini"), 0o644)
    s.add_quietly("alpha", "Host=h1", "Port=9042", "UID=user", "PWD=secret", "SSLUserKeyPWD=kp")
    values = s.section("alpha")
    expect(not values.get("PWD") and not values.get("SSLUserKeyPWD"), "passwords stored unasked: %r" % values)
    expect(stat.S_IMODE(os.stat(s.path("odbc.ini")).st_mode) == 0o644, "mode changed without a password")
    s.tool("--no-dialog", "--save-password", "configure", "alpha", "PWD=secret", "SSLUserKeyPWD=kp")
    t.wait_exit(0)
    values = s.section("alpha")
    expect(values.get("PWD") == "secret" and values.get("SSLUserKeyPWD") == "kp", "not stored: %r" % values)
    expect(stat.S_IMODE(os.stat(s.path("odbc.ini")).st_mode) == 0o600, "a password readable by others")
    s.tool("export", "alpha", s.path("alpha.odc"))
    t.wait_exit(0)
    content = open(s.path("alpha.odc"), "rb").read().decode()
    expect("Host=h1\r\n" in content and "UID=user\r\n" in content, content)
    keys = [line.split("=", 1)[0] for line in content.split("\r\n") if line]
    expect(not {"PWD", "SSLUserKeyPWD", "DSN", "Driver", "LogLevel"} & set(keys), content)
    expect(keys == sorted(keys, key=str.casefold), "not in key order: %r" % keys)
    expect(stat.S_IMODE(os.stat(s.path("alpha.odc")).st_mode) == 0o600, "not owner-only")
    # Replacing asks first.
    s.tool("export", "alpha", s.path("alpha.odc"))
    t.wait_for("Replace it?")
    t.keys("n")
    t.wait_exit(1)
    # Without a terminal a refused export says why in words, not by its message key.
    for target, said, named in ((s.path("alpha.odc"), "exists already", s.path("alpha.odc")),
                                (s.path("missing/alpha.odc"), "No folder", s.path("missing"))):
        status, text = s.run_tool("export", "alpha", target)
        expect(status == 1 and said in text and named in text, "export to %s: %d %s" % (target, status, text))
    s.write("beta.odc", "Host=h2\r\nDriver=Other\r\nDSN=gamma\r\n")
    s.tool("--driver", DRIVER_NAME, "import", "beta", s.path("beta.odc"))
    t.wait_exit(0)
    values = s.section("beta")
    expect(values is not None and values.get("Host") == "h2" and values.get("Driver") == DRIVER_NAME,
           "imported: %r" % values)
    expect(s.section("gamma") is None, "the file's DSN was taken")
    # A file that is no definition, or one with a value out of range, creates nothing.
    s.write("notes.txt", "just some notes\n")
    s.tool("--driver", DRIVER_NAME, "import", "delta", s.path("notes.txt"))
    screen = t.wait_exit(1).replace("\n", "")
    expect("no data-source definition" in screen, screen)
    s.write("bad.odc", "Host=h3\r\nPort=70000\r\n")
    s.tool("--driver", DRIVER_NAME, "import", "delta", s.path("bad.odc"))
    screen = t.wait_exit(1).replace("\n", "")
    expect("'70000' of Port" in screen, screen)
    expect(s.section("delta") is None, "a refused import created delta")


def scenario_system(s):
    """System and user data sources apart: the system odbc.ini in the
    system folder, the user's in the home, each changed only as asked."""
    system_ini = s.path("odbc.ini")
    user_ini = s.path("home/.odbc.ini")
    s.environment["ODBCINI"] = user_ini
    s.write("odbc.ini", "[Other]\nDriver=SomeDriver\nDatabase=/tmp/x.db\n")
    s.write("home/.odbc.ini", "")
    os.chmod(system_ini, 0o644)

    def section(path, name):
        values, current = {}, None
        for line in open(path).read().splitlines():
            if line.startswith("["):
                current = line.strip("[]")
                if current == name:
                    values = {}
            elif current == name and "=" in line:
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
        return values if ("[%s]" % name) in open(path).read() else None

    # The system file is every user's: never a password in it, never its mode changed.
    before = open(system_ini).read()
    status, text = s.run_tool("--system", "--no-dialog", "--save-password", "add", DRIVER_NAME, "DSN=S2",
                              "Host=h1", "UID=cassandra", "PWD=secret")
    expect(status != 0, "a password went into the system odbc.ini: " + text)
    expect("user data source" in text and "connection string" in text, "no place for the password named: " + text)
    expect(stat.S_IMODE(os.stat(system_ini).st_mode) == 0o644, "the system odbc.ini's mode changed")
    expect(open(system_ini).read() == before, "the refused add wrote:\n" + open(system_ini).read())
    status, text = s.run_tool("--system", "--no-dialog", "add", DRIVER_NAME, "DSN=S2", "Host=h1", "UID=cassandra")
    expect(status == 0, "a system data source without a password: " + text)
    status, text = s.run_tool("--system", "--no-dialog", "--save-password", "configure", "S2", "PWD=secret")
    expect(status != 0 and not section(system_ini, "S2").get("PWD"), "configure stored a password: " + text)
    expect(stat.S_IMODE(os.stat(system_ini).st_mode) == 0o644, "the system odbc.ini's mode changed")
    # A password someone put there by hand is not the set-up's to remove: a configure keeps it.
    with open(system_ini, "a") as ini:
        ini.write("[S3]\nDriver=%s\nHost=h1\nPWD=by hand\n" % DRIVER_NAME)
    status, text = s.run_tool("--system", "--no-dialog", "configure", "S3", "Host=h2")
    kept = section(system_ini, "S3")
    expect(status == 0 and kept.get("Host") == "h2" and kept.get("PWD") == "by hand", "%d %s %r" % (status, text, kept))
    expect(stat.S_IMODE(os.stat(system_ini).st_mode) == 0o644, "the system odbc.ini's mode changed")
    s.run_tool("--system", "remove", "S3")
    # A user data source keeps it, in a file for its owner only.
    status, text = s.run_tool("--no-dialog", "--save-password", "add", DRIVER_NAME, "DSN=U1", "Host=h1", "PWD=secret")
    expect(status == 0 and section(user_ini, "U1").get("PWD") == "secret", "user password: %d %s" % (status, text))
    expect(stat.S_IMODE(os.stat(user_ini).st_mode) == 0o600, "the user's password is readable by others")

    # Adding never replaces a data source of its kind; a user one may share a system one's name.
    s.run_tool("--no-dialog", "configure", "U1", "DefaultKeyspace=ks1", "UID=someone")
    kept = section(user_ini, "U1")
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=U1", "Host=h2")
    expect(status != 0 and "U1 exists already" in text and "configure" in text, "%d %s" % (status, text))
    expect(section(user_ini, "U1") == kept and kept.get("DefaultKeyspace") == "ks1", "replaced: %r" % kept)
    status, text = s.run_tool("--system", "--no-dialog", "add", DRIVER_NAME, "DSN=S2", "Host=h2")
    expect(status != 0 and "S2 exists already" in text, "%d %s" % (status, text))
    expect(section(system_ini, "S2").get("UID") == "cassandra", "replaced: %r" % section(system_ini, "S2"))
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=S2", "Host=h3")
    expect(status == 0 and section(user_ini, "S2").get("Host") == "h3", "%d %s" % (status, text))
    status, text = s.run_tool("remove", "S2")
    expect(status == 0 and section(user_ini, "S2") is None, "%d %s" % (status, text))

    # Removing takes the data source of the kind asked for, or says there is none.
    status, text = s.run_tool("remove", "S2")
    expect(status != 0 and "No user data source is named S2" in text and "--system" in text,
           "a user remove of a system data source: %d %s" % (status, text))
    expect(section(system_ini, "S2") is not None, "the system data source went")
    status, text = s.run_tool("--system", "remove", "U1")
    expect(status != 0 and "No system data source is named U1" in text, "%d %s" % (status, text))
    expect(section(user_ini, "U1") is not None, "the user data source went")
    status, text = s.run_tool("--system", "remove", "S2")
    expect(status == 0 and section(system_ini, "S2") is None, "system remove: %d %s" % (status, text))


def scenario_user_logging(s):
    """The Logging Options of a user data source, run by a user who may not
    write /etc: the values go to that user's settings file; a write that
    fails is reported, naming the file."""
    t = s.terminal
    user = "nobody"
    home = s.path("home")
    os.chmod(s.folder, 0o755)
    os.remove(s.path("home/.orvel.cassandraodbc.ini"))
    s.environment["ODBCINI"] = s.path("home/.odbc.ini")
    s.write("home/.odbc.ini", "")
    for path in (home, s.path("home/.odbc.ini"), s.path("logs")):
        shutil.chown(path, user, "nogroup")
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=alpha", "Host=h1", "Port=9042", user=user)
    expect(status == 0, "add as %s: %s" % (user, text))
    machine = "/etc/orvel.cassandraodbc.ini"
    machine_before = open(machine).read() if os.path.exists(machine) else None

    def set_level(steps, folder):
        t.run("ODBCINI=%s setpriv --reuid=%s --regid=nogroup --clear-groups %s configure alpha"
              % (s.environment["ODBCINI"], user, s.arguments.tool))
        t.wait_for("DSN Setup")
        t.focus("[ Logging Options... ]")
        t.keys("Enter")
        t.wait_for("= Logging Options")
        t.focus("Log Level:")
        for _ in range(steps):
            t.keys("Right")
        t.focus("Log Path:")
        t.keys("C-u")
        t.type(folder)
        t.focus("[ OK ]")
        t.keys("Enter")
        t.wait_for("DSN Setup")
        t.focus("[ OK ]")
        t.keys("Enter")

    set_level(5, s.path("logs"))
    t.wait_exit(0)
    settings = s.read("home/.orvel.cassandraodbc.ini")
    for line in ("[Driver]", "LogLevel=5", "LogPath=" + s.path("logs")):
        expect(line in settings.splitlines(), "%s not in the user's settings:\n%s" % (line, settings))
    expect((open(machine).read() if os.path.exists(machine) else None) == machine_before,
           "the machine-wide settings changed")
    # A folder name a settings line cannot carry: the save fails and no value changes.
    before = s.read("home/.orvel.cassandraodbc.ini")
    for folder in (s.path("logs") + ";old", s.path("logs") + "#2"):
        set_level(1, folder)
        screen = t.wait_exit(1).replace("\n", "")
        expect("LogPath" in screen, "the refused value is not named: " + screen)
        expect(s.read("home/.orvel.cassandraodbc.ini") == before,
               "a failed save changed the settings:\n" + s.read("home/.orvel.cassandraodbc.ini"))
    # A settings file the user may not replace: the save fails and says why.
    shutil.chown(home, "root", "root")
    os.chmod(home, 0o755)
    set_level(1, s.path("logs"))
    screen = t.wait_exit(1).replace("\n", "")
    expect(".orvel.cassandraodbc.ini" in screen and "ermission denied" in screen, screen)
    expect("LogLevel=5" in s.read("home/.orvel.cassandraodbc.ini"), "the settings changed")


def scenario_options(s):
    """Keys the driver does not know are named, options out of place refused."""
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=K1", "Host=h1", "Prot=9043")
    expect(status == 0 and "Prot" in text and "Port" in text, "an unknown key went unnamed: %d %s" % (status, text))
    # The tool's own messages are the set-up's keyed messages, each with its native error.
    expect(re.search(r"\[Setup\] \(110\d{3}\) ", text), "not a set-up message: " + text)
    expect(s.section("K1").get("Host") == "h1", "the add lost its keys: %r" % s.section("K1"))
    status, text = s.run_tool("--no-dialog", "configure", "K1", "DefaultKeySpace=ks", "enablepaging=0",
                              "Whitelistfilteringhost=a")
    expect(status == 0 and "DefaultKeySpace" not in text and "enablepaging" not in text, "%d %s" % (status, text))
    expect("Whitelistfilteringhost" in text and "WhitelistFilteringHosts" in text, "%d %s" % (status, text))
    status, text = s.run_tool("--no-dialog", "configure", "K1", "Zzzzzzzz=1")
    expect(status == 0 and "Zzzzzzzz" in text and "nearest" not in text, "%d %s" % (status, text))
    before = s.read("odbc.ini")
    for named, arguments in (("--save-password", ["--no-dialog", "add", DRIVER_NAME, "DSN=K2", "Host=h1",
                                                  "--save-password"]),
                             ("--system", ["--no-dialog", "configure", "K1", "Host=h2", "--system"]),
                             ("--system", ["remove", "K1", "--system"]),
                             ("--frobnicate", ["--frobnicate", "--no-dialog", "add", DRIVER_NAME, "DSN=K2"]),
                             ("--frobnicate", ["--no-dialog", "add", DRIVER_NAME, "DSN=K2", "--frobnicate"]),
                             ("Host", ["--no-dialog", "add", DRIVER_NAME, "DSN=K2", "Host"])):
        status, text = s.run_tool(*arguments)
        expect(status != 0 and named in text and "usage" in text, "%r: %d %s" % (arguments, status, text))
        expect(re.search(r"\[Setup\] \(110\d{3}\) ", text), "not a set-up message: " + text)
        expect(s.read("odbc.ini") == before, "%r wrote:\n%s" % (arguments, s.read("odbc.ini")))


def scenario_installer_errors(s):
    """A request the installer refuses names what to change: the file that
    could not be written and why, or the missing Setup line."""
    user = "nobody"
    os.chmod(s.folder, 0o755)
    system_ini = s.path("odbc.ini")
    s.environment["ODBCINI"] = s.path("home/.odbc.ini")
    s.write("home/.odbc.ini", "")
    for path in (s.path("home"), s.path("home/.odbc.ini")):
        shutil.chown(path, user, "nogroup")
    os.chmod(system_ini, 0o644)
    before = open(system_ini).read()
    status, text = s.run_tool("--system", "--no-dialog", "add", DRIVER_NAME, "DSN=S1", "Host=h1", user=user)
    expect(status != 0, "a system data source added by %s: %s" % (user, text))
    expect(system_ini in text and "ermission denied" in text, "neither file nor reason named: " + text)
    expect(open(system_ini).read() == before, "the system odbc.ini changed")
    # The driver's record stands as the driver wrote it, under one prefix;
    # only the installer's own records are introduced as such.
    expect(re.search(r"orvel-cassandra-dsn: \[Orvel\]\[Setup\] \(110040\) ", text), "the driver's record: " + text)
    expect(text.count("[Orvel]") == text.count("orvel-cassandra-dsn: "), "a doubled prefix: " + text)
    expect(re.search(r"The installer reports error \d+: [^\[]", text), "the installer's own record: " + text)
    # Nor can that user remove a system data source: the same file and reason.
    s.write("odbc.ini", "[S0]\nDriver=%s\nHost=h1\n" % DRIVER_NAME)
    before = open(system_ini).read()
    status, text = s.run_tool("--system", "remove", "S0", user=user)
    expect(status != 0 and system_ini in text and "ermission denied" in text, "remove: %d %s" % (status, text))
    expect(text.count("[Orvel]") == text.count("orvel-cassandra-dsn: "), "a doubled prefix: " + text)
    expect(open(system_ini).read() == before, "the system odbc.ini changed")
    # A record longer than a message buffer is printed whole: the reason comes last.
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=U0", "Host=h1", "Port=" + "9" * 600)
    expect(status != 0 and ("9" * 600) in text and "Port takes a number from 1 to 65535." in text,
           "a long record cut: %d %s" % (status, text))

    # A driver registered without its Setup line: the line is named.
    s.write("odbcinst.ini", "[%s]\nDriver = %s\nThreading = 0\n" % (DRIVER_NAME, os.path.abspath(s.arguments.driver)))
    for system in ([], ["--system"]):
        status, text = s.run_tool(*(system + ["--no-dialog", "add", DRIVER_NAME, "DSN=U1", "Host=h1"]))
        expect(status != 0, "added without a Setup line: " + text)
        expect("Setup" in text and "odbcinst.ini" in text and DRIVER_NAME in text, "the Setup line not named: " + text)


def scenario_secrets(s):
    """Run as an ordinary user with a home and ODBCSYSINI of its own: a
    password under a key the driver does not read is refused, naming PWD,
    and nothing is written; yes/no keys take the words a connection takes."""
    user = "nobody"
    os.chmod(s.folder, 0o755)
    s.environment["ODBCINI"] = s.path("home/.odbc.ini")
    s.write("home/.odbc.ini", "")
    for path in (s.path("home"), s.path("home/.odbc.ini"), s.path("odbc.ini")):
        shutil.chown(path, user, "nogroup")
    status, text = s.run_tool("--no-dialog", "add", DRIVER_NAME, "DSN=U1", "Host=h1", user=user)
    expect(status == 0, "add as %s: %d %s" % (user, status, text))
    files = [s.path("home/.odbc.ini"), s.path("odbc.ini")]
    before = [open(path).read() for path in files]
    for system in ([], ["--system"]):
        for pair in ("Password=s3cret", "PASSWORD=s3cret", "Passwd=s3cret", "db_pwd=s3cret"):
            commands = [["add", DRIVER_NAME, "DSN=U2", "Host=h1"]] + ([] if system else [["configure", "U1"]])
            for command in commands:
                arguments = system + ["--no-dialog"] + command + [pair]
                status, text = s.run_tool(*arguments, user=user)
                key = pair.split("=")[0]
                expect(status != 0 and key in text and "PWD" in text and "s3cret" not in text,
                       "%r: %d %s" % (arguments, status, text))
                expect("it is stored as given" not in text, "%r warned it would store: %s" % (arguments, text))
    expect([open(path).read() for path in files] == before, "a refused secret wrote:\n%s" % open(files[0]).read())
    status, text = s.run_tool("--no-dialog", "configure", "U1", "EnablePaging=true", "EnableNullInsert=No",
                              "UseSqlWVarchar=YES", user=user)
    expect(status == 0, "yes/no words refused: %d %s" % (status, text))
    status, text = s.run_tool("--no-dialog", "configure", "U1", "EnablePaging=maybe", user=user)
    expect(status != 0 and "true or false, yes or no" in text, "%d %s" % (status, text))


SCENARIOS = {
    "secrets": scenario_secrets,
    "options": scenario_options,
    "installer_errors": scenario_installer_errors,
    "user_logging": scenario_user_logging,
    "system": scenario_system,
    "add": scenario_add,
    "rename": scenario_rename,
    "tls": scenario_tls,
    "logging": scenario_logging,
    "test": scenario_test,
    "prompt": scenario_prompt,
    "export": scenario_export,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--prompt", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    arguments = parser.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed (scripts/setup installs it)", file=sys.stderr)
        return 1
    scenario = Scenario(arguments)
    try:
        SCENARIOS[arguments.scenario](scenario)
    except AssertionError as failure:
        print("FAILED %s: %s" % (arguments.scenario, failure), file=sys.stderr)
        return 1
    finally:
        scenario.close()
    print("passed %s" % arguments.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
