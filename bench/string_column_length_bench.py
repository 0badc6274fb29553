"""ORDER BY, DISTINCT, GROUP BY and a join over a few rows whose text columns
are declared at StringColumnLength 4000 (the default), 1,000,000 and
67,108,864 (the most the data source tool accepts): the "order by",
"distinct", "group by 100" and "join 100" queries of sql_mode_sort_join_bench
at each length in one run, through one or two driver libraries, against
SQLite on the same rows. What they cost should follow the values' real
sizes, not the declared length.

Usage: /usr/bin/python3 bench/string_column_length_bench.py DRIVER_LIBRARY
[BASELINE_DRIVER_LIBRARY] [ROWS] (default 5 rows). The node and the other
settings are sql_mode_sort_join_bench's; the keyspace is
column_length_bench unless ORVEL_BENCH_KEYSPACE names another. Not a test:
it prints figures.
"""
import os
import sys

os.environ.setdefault("ORVEL_BENCH_KEYSPACE", "column_length_bench")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sql_mode_sort_join_bench as bench  # noqa: E402

LENGTHS = (4000, 1000000, 67108864)
QUERIES = "order by,distinct,group by 100,join 100"


def main():
    arguments = sys.argv[1:]
    if not arguments:
        sys.exit(__doc__)
    if not arguments[-1].isdigit():
        arguments.append("5")
    os.environ["ORVEL_BENCH_QUERIES"] = QUERIES
    for length in LENGTHS:
        print("StringColumnLength=%d" % length, flush=True)
        os.environ["ORVEL_BENCH_CONNECTION_KEYS"] = "StringColumnLength=%d" % length
        sys.argv = [sys.argv[0]] + arguments
        bench.main()


if __name__ == "__main__":
    main()
