#!/usr/bin/env python3
"""Asks a Cassandra node whether it serves CQL, with the standard library only.

Sends OPTIONS over native protocol v4 and expects SUPPORTED; with --user also
logs in (STARTUP, then a PLAIN AUTH_RESPONSE) and expects AUTH_SUCCESS; with
--query runs each statement in turn at --consistency and expects a RESULT.
Exit 0 when the node answered as expected, 1 otherwise (reason on stderr).
"""
import argparse
import socket
import ssl
import struct
import sys

OP_ERROR, OP_STARTUP, OP_READY, OP_AUTHENTICATE = 0x00, 0x01, 0x02, 0x03
OP_OPTIONS, OP_SUPPORTED, OP_QUERY, OP_RESULT = 0x05, 0x06, 0x07, 0x08
OP_AUTH_RESPONSE, OP_AUTH_SUCCESS = 0x0F, 0x10
CONSISTENCIES = {"ONE": 0x0001, "QUORUM": 0x0004, "ALL": 0x0005, "LOCAL_ONE": 0x000A}


def frame(stream, opcode, body=b""):
    return struct.pack(">BBhBI", 0x04, 0, stream, opcode, len(body)) + body


def read_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("connection closed by the node")
        data += chunk
    return data


def request(sock, stream, opcode, body=b""):
    sock.sendall(frame(stream, opcode, body))
    version, _flags, _stream, op, length = struct.unpack(">BBhBI", read_exact(sock, 9))
    if version != 0x84:
        raise ConnectionError(f"unexpected response version 0x{version:02x}")
    payload = read_exact(sock, length)
    if op == OP_ERROR:
        code = struct.unpack(">i", payload[:4])[0]
        size = struct.unpack(">H", payload[4:6])[0]
        raise ConnectionError(f"error 0x{code:04x}: {payload[6:6 + size].decode(errors='replace')}")
    return op, payload


def string_map(items):
    out = struct.pack(">H", len(items))
    for key, value in items.items():
        for text in (key, value):
            raw = text.encode()
            out += struct.pack(">H", len(raw)) + raw
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("address", help="host:port")
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--ca")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    parser.add_argument("--timeout", type=float, default=5.0)
    parser.add_argument("--query", action="append", default=[], help="CQL statement (repeatable)")
    parser.add_argument("--consistency", choices=sorted(CONSISTENCIES), default="ONE")
    args = parser.parse_args()
    host, _, port = args.address.rpartition(":")
    try:
        sock = socket.create_connection((host, int(port)), timeout=args.timeout)
        if args.tls:
            context = ssl.create_default_context(cafile=args.ca)
            context.check_hostname = False  # readiness only; the tests check identities
            if args.cert:
                context.load_cert_chain(args.cert, args.key)
            sock = context.wrap_socket(sock)
        with sock:
            op, _ = request(sock, 1, OP_OPTIONS)
            if op != OP_SUPPORTED:
                raise ConnectionError(f"OPTIONS answered with opcode 0x{op:02x}")
            if args.user is not None:
                op, _ = request(sock, 2, OP_STARTUP, string_map({"CQL_VERSION": "3.0.0"}))
                if op != OP_AUTHENTICATE:
                    raise ConnectionError("the node does not ask for a login")
                token = b"\0" + args.user.encode() + b"\0" + args.password.encode()
                op, _ = request(sock, 3, OP_AUTH_RESPONSE, struct.pack(">i", len(token)) + token)
                if op != OP_AUTH_SUCCESS:
                    raise ConnectionError(f"login answered with opcode 0x{op:02x}")
            elif args.query:
                op, _ = request(sock, 2, OP_STARTUP, string_map({"CQL_VERSION": "3.0.0"}))
                if op != OP_READY:
                    raise ConnectionError(f"STARTUP answered with opcode 0x{op:02x}")
            for stream, query in enumerate(args.query, start=4):
                raw = query.encode()
                body = struct.pack(">i", len(raw)) + raw + struct.pack(">HB", CONSISTENCIES[args.consistency], 0)
                op, _ = request(sock, stream % 0x7FFF, OP_QUERY, body)
                if op != OP_RESULT:
                    raise ConnectionError(f"{query!r} answered with opcode 0x{op:02x}")
    except (OSError, ConnectionError, ValueError, struct.error) as error:
        print(f"{args.address}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
