#!/usr/bin/python3
"""Captures response frames of a Cassandra node for the seed corpus of the
CQL response fuzz target (tests/Fuzz/corpus/cql).

    tests/Fuzz/capture_frames.py HOST PORT OUTPUT_DIR

Speaks the native protocol v4 over a plain socket, so that the frames are the
node's own bytes: every result kind, rows of every CQL type (nested
collections, user-defined types, tuples, varint, decimal, duration), paged
rows, rows without metadata after a PREPARE, tracing and warning envelopes,
error bodies and events. Each file holds the frames of one exchange, as the
node sent them. Needs a node without authentication (scripts/cassandra start
plain).
"""
import os
import socket
import struct
import sys

VERSION = 4
OP_ERROR, OP_STARTUP, OP_READY, OP_OPTIONS, OP_QUERY, OP_RESULT = 0x00, 0x01, 0x02, 0x05, 0x07, 0x08
OP_PREPARE, OP_EXECUTE, OP_REGISTER, OP_EVENT, OP_BATCH = 0x09, 0x0A, 0x0B, 0x0C, 0x0D
CONSISTENCY_ONE = 0x0001
FLAG_TRACING = 0x02


def short(value):
    return struct.pack(">H", value)


def string(text):
    data = text.encode()
    return short(len(data)) + data


def long_string(text):
    data = text.encode()
    return struct.pack(">i", len(data)) + data


def string_map(values):
    return short(len(values)) + b"".join(string(k) + string(v) for k, v in values.items())


class Node:
    def __init__(self, host, port):
        self.socket = socket.create_connection((host, port), timeout=30)
        self.buffer = b""
        self.stream = 0

    def frame(self):
        while len(self.buffer) < 9 or len(self.buffer) < 9 + struct.unpack(">I", self.buffer[5:9])[0]:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise RuntimeError("connection closed")
            self.buffer += chunk
        size = 9 + struct.unpack(">I", self.buffer[5:9])[0]
        frame, self.buffer = self.buffer[:size], self.buffer[size:]
        return frame

    def request(self, opcode, body, flags=0):
        """Sends one request; returns the frames up to its response (events first)."""
        self.stream = (self.stream + 1) % 32768
        self.socket.sendall(struct.pack(">BBhBI", VERSION, flags, self.stream, opcode, len(body)) + body)
        frames = []
        while True:
            frame = self.frame()
            frames.append(frame)
            if struct.unpack(">h", frame[2:4])[0] == self.stream:
                return frames


def query_body(cql, page_size=None, paging_state=None, skip_metadata=False):
    flags = 0
    extra = b""
    if skip_metadata:
        flags |= 0x02
    if page_size is not None:
        flags |= 0x04
        extra += struct.pack(">i", page_size)
    if paging_state is not None:
        flags |= 0x08
        extra += struct.pack(">i", len(paging_state)) + paging_state
    return long_string(cql) + short(CONSISTENCY_ONE) + bytes([flags]) + extra


def paging_state(frame):
    body = frame[9:]
    kind, flags, count = struct.unpack(">iii", body[:12])
    if kind != 2 or not flags & 0x02:
        return None
    size = struct.unpack(">i", body[12:16])[0]
    return body[16:16 + size]


def main():
    host, port, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    node = Node(host, port)

    def save(name, frames):
        with open(os.path.join(out, name), "wb") as file:
            file.write(b"".join(frames))

    save("supported", node.request(OP_OPTIONS, b""))
    save("ready", node.request(OP_STARTUP, string_map({"CQL_VERSION": "3.0.0"})))
    save("register", node.request(OP_REGISTER, short(3) + string("TOPOLOGY_CHANGE") +
                                  string("STATUS_CHANGE") + string("SCHEMA_CHANGE")))

    def run(name, cql, **options):
        frames = node.request(OP_QUERY, query_body(cql, **options))
        save(name, frames)
        return frames

    run("schema-drop", "DROP KEYSPACE IF EXISTS fuzz")
    run("schema-keyspace", "CREATE KEYSPACE fuzz WITH replication = "
        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    run("set-keyspace", "USE fuzz")
    run("schema-type", "CREATE TYPE fuzz.address (street text, zip int, tags frozen<set<text>>)")
    run("schema-table",
        "CREATE TABLE fuzz.everything (k int PRIMARY KEY, a ascii, b bigint, bl blob, bo boolean, "
        "d date, de decimal, do double, du duration, f float, "
        "i inet, s smallint, t text, ti time, ts timestamp, tu timeuuid, ty tinyint, u uuid, "
        "vc varchar, vi varint, l list<int>, st set<text>, m map<text, frozen<list<bigint>>>, "
        "tp tuple<int, text, frozen<map<int, text>>>, ad frozen<address>, "
        "nested map<frozen<set<int>>, frozen<list<frozen<tuple<varint, decimal>>>>>)")
    run("insert", "INSERT INTO fuzz.everything (k, a, b, bl, bo, d, de, do, du, f, i, s, t, ti, ts, tu, ty, "
        "u, vc, vi, l, st, m, tp, ad, nested) VALUES (1, 'ascii', -9223372036854775808, 0xcafebabe, true, "
        "'2024-02-29', -123456789.000123456789, 1.5e300, 1y2mo3w4d5h6m7s8ms9us10ns, -0.0, '::1', -32768, "
        "'tëxt ✓', '23:59:59.999999999', '1969-12-31 23:59:59.999Z', now(), -128, "
        "123e4567-e89b-12d3-a456-426614174000, '', -170141183460469231731687303715884105728, [1, 2], "
        "{'a', 'b'}, {'k': [1, 2, 3]}, (1, 'x', {2: 'y'}), {street: 'Main', zip: 12345, tags: {'t'}}, "
        "{{1, 2}: [(1, 0.5), (-1, 1E-40)]})")
    run("insert-second", "INSERT INTO fuzz.everything (k, vi, de, du, l) VALUES (2, 0, 0, 0s, [])")
    run("insert-third", "INSERT INTO fuzz.everything (k, du, ts, d) VALUES (3, -1mo, '0001-01-01', '-5877641-06-23')")
    run("rows-all", "SELECT * FROM fuzz.everything")
    first = run("rows-paged", "SELECT * FROM fuzz.everything", page_size=1)
    state = paging_state(first[-1])
    if state:
        run("rows-next-page", "SELECT * FROM fuzz.everything", page_size=1, paging_state=state)
    run("rows-system-local", "SELECT * FROM system.local")
    run("rows-columns", "SELECT * FROM system_schema.columns WHERE keyspace_name = 'fuzz'")
    run("rows-types", "SELECT * FROM system_schema.types WHERE keyspace_name = 'fuzz'")
    run("rows-empty", "SELECT * FROM fuzz.everything WHERE k = 99")
    run("rows-warning", "SELECT count(*) FROM fuzz.everything")
    run("void", "UPDATE fuzz.everything SET t = 'u' WHERE k = 2")
    run("error-syntax", "SELEC nothing")
    run("error-invalid", "SELECT * FROM fuzz.missing")
    run("error-already-exists", "CREATE TABLE fuzz.everything (k int PRIMARY KEY)")
    run("error-invalid-type", "INSERT INTO fuzz.everything (k, b) VALUES (5, 'not a number')")

    # Tracing envelope.
    save("rows-traced", node.request(OP_QUERY, query_body("SELECT k, vi, de FROM fuzz.everything WHERE k = 1"),
                                     FLAG_TRACING))

    # PREPARE, then EXECUTE without result metadata: the rows come without
    # it, and the decoder takes the prepared metadata.
    prepared = node.request(OP_PREPARE, long_string("SELECT * FROM fuzz.everything WHERE k = ?"))
    save("prepared", prepared)
    body = prepared[-1][9:]
    id_size = struct.unpack(">H", body[4:6])[0]
    prepared_id = body[6:6 + id_size]
    execute = (short(len(prepared_id)) + prepared_id + short(CONSISTENCY_ONE) + bytes([0x01 | 0x02]) +
               short(1) + struct.pack(">i", 4) + struct.pack(">i", 1))
    save("prepared-then-rows-without-metadata", prepared + node.request(OP_EXECUTE, execute))
    save("prepared-insert", node.request(OP_PREPARE, long_string(
        "INSERT INTO fuzz.everything (k, l, m, tp) VALUES (?, ?, ?, ?)")))
    save("error-unprepared", node.request(OP_EXECUTE, short(4) + b"\x01\x02\x03\x04" + short(CONSISTENCY_ONE) +
                                          bytes([0])))
    batch = (bytes([0]) + short(2) + bytes([0]) + long_string("UPDATE fuzz.everything SET t = 'b' WHERE k = 1") +
             short(0) + bytes([0]) + long_string("UPDATE fuzz.everything SET t = 'b' WHERE k = 2") + short(0) +
             short(CONSISTENCY_ONE) + bytes([0]))
    save("batch-void", node.request(OP_BATCH, batch))

    # Schema changes: the result and the events this connection registered for.
    run("schema-alter-with-events", "ALTER TABLE fuzz.everything ADD extra text")
    run("schema-drop-type-error", "DROP TYPE fuzz.address")
    run("schema-drop-with-events", "DROP KEYSPACE fuzz")
    extra = []
    node.socket.settimeout(2)
    try:
        while True:
            extra.append(node.frame())
    except (socket.timeout, RuntimeError):
        pass
    if extra:
        save("events", extra)


if __name__ == "__main__":
    main()
