"""Cross-check of every CQL type with the Python reference client.

    reference_crosscheck.py write KEYSPACE K   writes row K of KEYSPACE.t (and
                                               adds to the counter KEYSPACE.c)
    reference_crosscheck.py read KEYSPACE K    prints row K as "column=text"

The tables are created by the caller (LiveReferenceClientTest.cpp). The text
of a value is canonical, so that both clients can produce it from what they
read: integers (incl. counter, varint, time in ns, timestamp in ms, date in
days from the epoch, signed) in decimal; duration as months,days,nanoseconds;
decimal as unscaled/scale; double
and float as "%.17g" of the double value; blob as 0x + hex; text types and
inet quoted with ''; uuid lower case; list [a,b], set {a,b}, map {k:v},
tuple (a,b), user type {field:v}; null as null.

Run with /usr/bin/python3 (Debian's python3-cassandra). Any failure, incl. a
missing driver or node, exits non-zero.
"""
import datetime
import decimal
import os
import sys
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "TestServer"))

from cassandra import cqltypes  # noqa: E402
from cassandra.util import Date, Duration, Time  # noqa: E402
from reference_client import ReferenceClient  # noqa: E402

COLUMNS = ["ac", "bi", "bl", "bo", "dt", "de", "db", "fl", "i4", "i6", "it", "si", "tx", "tm", "ts", "tu",
           "ti", "uu", "vc", "vi", "du", "li", "se", "ma", "ne", "tp", "ud", "nu"]
EPOCH = datetime.datetime(1970, 1, 1)


class Addr:
    """The user type addr, serialised by the driver from attributes."""

    def __init__(self, street, missing, number, tags):
        self.street = street
        self.missing = missing
        self.number = number
        self.tags = tags


def canonical(value, cql_type):
    if value is None:
        return "null"
    if issubclass(cql_type, cqltypes.UserType):
        fields = [f"{name}:{canonical(getattr(value, name, None), sub)}"
                  for name, sub in zip(cql_type.fieldnames, cql_type.subtypes)]
        return "{" + ",".join(fields) + "}"
    name = cql_type.typename
    if name == "tuple":
        return "(" + ",".join(canonical(v, t) for v, t in zip(value, cql_type.subtypes)) + ")"
    if name == "list":
        return "[" + ",".join(canonical(v, cql_type.subtypes[0]) for v in value) + "]"
    if name == "set":
        return "{" + ",".join(canonical(v, cql_type.subtypes[0]) for v in value) + "}"
    if name == "map":
        key_type, value_type = cql_type.subtypes
        return "{" + ",".join(f"{canonical(k, key_type)}:{canonical(v, value_type)}" for k, v in value.items()) + "}"
    if name in ("ascii", "text", "varchar", "inet"):
        return "'" + str(value) + "'"
    if name == "boolean":
        return "true" if value else "false"
    if name in ("bigint", "counter", "int", "smallint", "tinyint", "varint"):
        return str(int(value))
    if name == "blob":
        return "0x" + bytes(value).hex()
    if name == "date":
        return str(value.days_from_epoch)
    if name == "time":
        return str(value.nanosecond_time)
    if name == "timestamp":
        return str((value - EPOCH) // datetime.timedelta(milliseconds=1))
    if name in ("uuid", "timeuuid"):
        return str(value)
    if name == "decimal":
        sign, digits, exponent = value.as_tuple()
        unscaled = int("".join(map(str, digits)) or "0")
        return f"{-unscaled if sign else unscaled}/{-exponent}"
    if name == "duration":
        return f"{value.months},{value.days},{value.nanoseconds}"
    if name in ("double", "float"):
        return "%.17g" % value
    raise ValueError(f"no canonical text for type {name}")


def write(client, keyspace, key):
    insert = client.session.prepare(
        f"INSERT INTO {keyspace}.t (k, {', '.join(COLUMNS[:-1])}) VALUES (?{', ?' * (len(COLUMNS) - 1)})")
    values = [
        key,
        "plain ascii ~",
        -9223372036854775808,
        bytes.fromhex("00ff1080"),
        True,
        Date(-165),
        decimal.Decimal("-12345678901234567890123.4567890"),
        -0.1,
        3.4028234663852886e38,
        "10.1.2.3",
        "2001:db8::ff00:42:8329",
        -2147483648,
        -32768,
        "h\u00e9llo \U0001F600",
        Time(86399999999999),
        EPOCH + datetime.timedelta(milliseconds=-1234567890123),
        uuid.UUID("a4a70900-24e1-11df-8924-001ff3591711"),
        -128,
        uuid.UUID("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0"),
        "varchar text",
        -(2 ** 64) - 1,
        Duration(-14, -3, -14706007008009),
        [3, 1, -2],
        {"b", "a"},
        {"x": 9, "a": -1},
        {"k": [{2, 1}, {3}], "j": []},
        (7, "seven", None),
        Addr("Main", None, 5, ["x", "y"]),
    ]
    client.session.execute(insert, values)
    counter = client.session.prepare(f"UPDATE {keyspace}.c SET n = n + ? WHERE k = ?")
    client.session.execute(counter, [-5000000000, key])


def read(client, keyspace, key):
    result = client.session.execute(f"SELECT {', '.join(COLUMNS)} FROM {keyspace}.t WHERE k = %s", [key])
    types = result.column_types
    rows = list(result)
    if len(rows) != 1:
        raise RuntimeError(f"row {key} not found")
    row = rows[0]
    for index, column in enumerate(COLUMNS):
        print(f"{column}={canonical(row[column], types[index])}")
    counter = client.session.execute(f"SELECT n FROM {keyspace}.c WHERE k = %s", [key])
    rows = list(counter)
    print(f"n={canonical(rows[0]['n'], counter.column_types[0]) if rows else 'null'}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("read", "write"):
        sys.exit(__doc__)
    sys.stdout.reconfigure(encoding="utf-8")
    mode, keyspace, key = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with ReferenceClient("plain") as client:
        (write if mode == "write" else read)(client, keyspace, key)


if __name__ == "__main__":
    main()
