"""Reference client of the end-to-end tests.

Talks to the test nodes with the Python driver for Cassandra, which shares no
code with our own client library, so that tests can set up rows with it and
cross-check what our client reads or writes. The nodes and the certificates
come from the ORVEL_TEST_* variables that scripts/test exports (see
scripts/cassandra); a missing variable raises, so a test that needs a node
fails instead of passing without one.

    from reference_client import ReferenceClient
    with ReferenceClient("plain") as client:
        client.execute("CREATE KEYSPACE IF NOT EXISTS ks WITH replication ="
                       " {'class': 'SimpleStrategy', 'replication_factor': 1}")
        rows = client.execute("SELECT release_version FROM system.local")

Run with /usr/bin/python3: the driver is Debian's python3-cassandra.
"""
import logging
import os
import ssl

from cassandra.auth import PlainTextAuthProvider
from cassandra.cluster import EXEC_PROFILE_DEFAULT, Cluster, ExecutionProfile
from cassandra.policies import WhiteListRoundRobinPolicy
from cassandra.query import dict_factory

NODE_VARIABLES = {
    "plain": "ORVEL_TEST_CASSANDRA_PLAIN",
    "secure": "ORVEL_TEST_CASSANDRA_SECURE",
    "mtls": "ORVEL_TEST_CASSANDRA_MTLS",
}

# The driver logs a warning for every protocol downgrade and refused
# connection; the tests report what matters themselves.
logging.getLogger("cassandra").setLevel(logging.ERROR)


def environment(name):
    """Value of an ORVEL_TEST_* variable; raises when it is not set."""
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set: start the test nodes with scripts/cassandra start"
                           " and export eval \"$(scripts/cassandra env)\", or run scripts/test")
    return value


def cluster_nodes():
    """[(name, host, datacenter)] of the nodes of the test cluster, cluster1 first."""
    names = environment("ORVEL_TEST_CASSANDRA_CLUSTER_NODES").split(",")
    hosts = environment("ORVEL_TEST_CASSANDRA_CLUSTER").split(",")
    dcs = environment("ORVEL_TEST_CASSANDRA_CLUSTER_DCS").split(",")
    if not len(names) == len(hosts) == len(dcs):
        raise RuntimeError("ORVEL_TEST_CASSANDRA_CLUSTER* name different numbers of nodes")
    return list(zip(names, hosts, dcs))


def node_address(node):
    """(host, port) of the test node "plain", "secure", "mtls" or of a cluster node."""
    for name, host, _dc in cluster_nodes() if node.startswith("cluster") else []:
        if name == node:
            return host, 9042
    if node not in NODE_VARIABLES:
        raise ValueError(f"unknown test node {node!r}")
    host, _, port = environment(NODE_VARIABLES[node]).rpartition(":")
    return host, int(port)


def cert_path(file_name):
    """Path of a file in the test certificate folder (ca.pem, client.pem, ...)."""
    return os.path.join(environment("ORVEL_TEST_CERTS"), file_name)


def credentials():
    """(user, password) of the superuser of the secure node."""
    return environment("ORVEL_TEST_CASSANDRA_USER"), environment("ORVEL_TEST_CASSANDRA_PASSWORD")


def tls_context(client_cert=False, encrypted_key=False, check_hostname=True):
    """A TLS context that trusts the test CA, optionally with the client certificate.

    check_hostname=False still verifies the server's chain; the mtls node
    presents a certificate for "wrong-host.invalid", so it needs this.
    """
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.load_verify_locations(cert_path("ca.pem"))
    context.check_hostname = check_hostname
    context.verify_mode = ssl.CERT_REQUIRED
    if client_cert:
        if encrypted_key:
            context.load_cert_chain(cert_path("client.pem"), cert_path("client-encrypted.key"),
                                    password=environment("ORVEL_TEST_CLIENT_KEY_PASSWORD"))
        else:
            context.load_cert_chain(cert_path("client.pem"), cert_path("client.key"))
    return context


class ReferenceClient:
    """One driver session on one test node; close it (or use `with`)."""

    def __init__(self, node, *, login=None, tls=None, client_cert=False, encrypted_key=False,
                 check_hostname=True, keyspace=None, timeout=30.0):
        """login: None for the node's default (the superuser on "secure", none
        elsewhere), False for none, or a (user, password) pair. tls: None for
        the node's default (on for "mtls" only); client_cert implies tls."""
        host, port = node_address(node)
        if login is None:
            login = credentials() if node == "secure" else False
        tls = client_cert or (node == "mtls" if tls is None else tls)
        context = tls_context(client_cert, encrypted_key, check_hostname) if tls else None
        profile = ExecutionProfile(load_balancing_policy=WhiteListRoundRobinPolicy([host]),
                                   request_timeout=timeout, row_factory=dict_factory)
        self.cluster = Cluster(
            contact_points=[host], port=port,
            auth_provider=PlainTextAuthProvider(*login) if login else None,
            ssl_context=context, connect_timeout=timeout, control_connection_timeout=timeout,
            execution_profiles={EXEC_PROFILE_DEFAULT: profile})
        try:
            self.session = self.cluster.connect(keyspace)
        except BaseException:
            self.cluster.shutdown()
            raise

    def execute(self, cql, parameters=None):
        """Runs one statement (%s placeholders) and returns its rows as dicts."""
        return list(self.session.execute(cql, parameters))

    def release_version(self):
        return self.execute("SELECT release_version FROM system.local")[0]["release_version"]

    def close(self):
        self.cluster.shutdown()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
