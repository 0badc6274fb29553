"""Checks the test nodes with the reference client (the Python driver):
every node answers, in each way that the tests rely on, and refuses what it
must refuse. Fails when a node or one of the ORVEL_TEST_* variables is absent.
"""
import os
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cassandra import AuthenticationFailed  # noqa: E402
from cassandra.cluster import NoHostAvailable  # noqa: E402

from reference_client import ReferenceClient  # noqa: E402


class TestServerSmoke(unittest.TestCase):
    def assert_serves(self, node, **options):
        with ReferenceClient(node, **options) as client:
            version = client.release_version()
        self.assertRegex(version, r"^5\.0\.\d+$", f"{node} {options}")
        return version

    def test_reachable_ways(self):
        cases = [
            ("plain", {}),
            ("secure", {}),                                          # password, plaintext
            ("secure", {"tls": True}),                               # one-way TLS, host checked
            ("secure", {"client_cert": True}),                       # two-way TLS
            ("secure", {"client_cert": True, "encrypted_key": True}),
            ("mtls", {"client_cert": True, "check_hostname": False}),
            ("mtls", {"client_cert": True, "encrypted_key": True, "check_hostname": False}),
        ]
        versions = set()
        for node, options in cases:
            with self.subTest(node=node, **options):
                versions.add(self.assert_serves(node, **options))
        self.assertEqual(len(versions), 1, versions)

    def test_refusals(self):
        def is_auth(error):
            return isinstance(error, AuthenticationFailed)

        def is_tls(error):
            return isinstance(error, OSError)  # ssl.SSLError, a reset or a closed connection

        def is_identity(error):
            return "mismatch" in str(error)

        cases = [
            ("secure without a login", "secure", {"login": False}, is_auth),
            ("secure with a wrong password", "secure", {"login": ("cassandra", "wrong")}, is_auth),
            ("mtls in plaintext", "mtls", {"tls": False}, is_tls),
            ("mtls without a client certificate", "mtls", {"check_hostname": False}, is_tls),
            ("mtls presents another host's certificate", "mtls", {"client_cert": True}, is_identity),
        ]
        for label, node, options, expected in cases:
            with self.subTest(label):
                with self.assertRaises(NoHostAvailable) as caught:
                    ReferenceClient(node, timeout=10, **options).close()
                errors = list(caught.exception.errors.values())
                self.assertTrue(errors and all(expected(e) for e in errors), errors)

    def test_write_and_read_rows(self):
        keyspace = "smoke_" + uuid.uuid4().hex[:12]
        with ReferenceClient("plain") as client:
            client.execute(f"CREATE KEYSPACE {keyspace} WITH replication ="
                           " {'class': 'SimpleStrategy', 'replication_factor': 1}")
            try:
                client.execute(f"CREATE TABLE {keyspace}.t (k int PRIMARY KEY, v text)")
                for k, v in [(1, "one"), (2, "zwei"), (3, "ü€😀")]:
                    client.execute(f"INSERT INTO {keyspace}.t (k, v) VALUES (%s, %s)", (k, v))
                rows = client.execute(f"SELECT k, v FROM {keyspace}.t")
                self.assertEqual(sorted((r["k"], r["v"]) for r in rows),
                                 [(1, "one"), (2, "zwei"), (3, "ü€😀")])
            finally:
                client.execute(f"DROP KEYSPACE {keyspace}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
