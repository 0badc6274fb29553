"""Checks the test cluster with the reference client (the Python driver): each
node is in its datacenter with its own tokens, sees the other two, and a
keyspace replicated to every node takes writes and reads at ALL through each.
Fails when a node or one of the ORVEL_TEST_CASSANDRA_CLUSTER* variables is absent.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cassandra import ConsistencyLevel  # noqa: E402
from cassandra.query import SimpleStatement  # noqa: E402

from reference_client import ReferenceClient, cluster_nodes  # noqa: E402

KEYSPACE = f"cluster_smoke_{os.getpid()}"


class TestServerClusterSmoke(unittest.TestCase):
    def test_ring(self):
        nodes = cluster_nodes()
        self.assertEqual(sorted(dc for _, _, dc in nodes), ["dc1", "dc1", "dc2"])
        all_tokens = set()
        for name, host, dc in nodes:
            with self.subTest(node=name), ReferenceClient(name) as client:
                local = client.execute("SELECT data_center, rack, tokens FROM system.local")[0]
                self.assertEqual(local["data_center"], dc)
                self.assertGreater(len(local["tokens"]), 1)
                self.assertFalse(all_tokens & set(local["tokens"]), "tokens shared by two nodes")
                all_tokens |= set(local["tokens"])
                peers = {row["peer"]: row["data_center"]
                         for row in client.execute("SELECT peer, data_center FROM system.peers")}
                self.assertEqual(peers, {h: d for _, h, d in nodes if h != host})

    def test_writes_and_reads_at_all_through_each_node(self):
        nodes = cluster_nodes()
        with ReferenceClient(nodes[0][0]) as client:
            client.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
            client.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication ="
                           " {'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
            client.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, node text)")
        try:
            for index, (name, _host, _dc) in enumerate(nodes):
                with self.subTest(node=name), ReferenceClient(name) as client:
                    client.session.execute(SimpleStatement(
                        f"INSERT INTO {KEYSPACE}.t (k, node) VALUES (%s, %s)",
                        consistency_level=ConsistencyLevel.ALL), (index, name))
            for name, _host, _dc in nodes:
                with self.subTest(node=name), ReferenceClient(name) as client:
                    rows = client.session.execute(SimpleStatement(
                        f"SELECT k, node FROM {KEYSPACE}.t", consistency_level=ConsistencyLevel.ALL))
                    self.assertEqual(sorted((row["k"], row["node"]) for row in rows),
                                     [(i, n) for i, (n, _, _) in enumerate(nodes)])
        finally:
            with ReferenceClient(nodes[0][0]) as client:
                client.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


if __name__ == "__main__":
    unittest.main()
