"""RAND through pyodbc in SQL mode (QueryMode 0) over a table of 150 rows:
RAND() is a new value at each evaluation, differs between processes, and
RAND(n) starts a sequence that repeats; in a join condition it is drawn
for each joined pair. Prints one "name: outcome" line per
step, then "done".

Usage: pyodbc_rand.py DSN KEYSPACE
"""
import subprocess
import sys

import pyodbc

from tools_support import load_table

dsn, keyspace = sys.argv[1], sys.argv[2]
table = keyspace + ".ar_rand"
ROWS = 150


def connect():
    return pyodbc.connect("DSN=%s;QueryMode=0" % dsn, autocommit=True).cursor()


def values(cursor, query):
    return [row[0] for row in cursor.execute(query).fetchall()]


if len(sys.argv) > 3:
    # A child: the first draws of a fresh process, then a seeded sequence.
    cursor = connect()
    first = values(cursor, "SELECT RAND() FROM %s WHERE k < 3" % table)
    seeded = values(cursor, "SELECT RAND(%s) FROM %s WHERE k = 0" % (sys.argv[3], table))
    following = values(cursor, "SELECT RAND() FROM %s WHERE k < 5" % table)
    print(repr((first, seeded + following)))
    sys.exit(0)

load_table(keyspace, "ar_rand", "k int PRIMARY KEY", [(k,) for k in range(ROWS)])
cursor = connect()
below = values(cursor, "SELECT COUNT(*) FROM %s WHERE RAND() < 0.5" % table)[0]
# All or none of 150 independent halves: about 2^-149 each.
print("count below one half: %s" % ("between" if 0 < below < ROWS else below))
drawn = values(cursor, "SELECT RAND() FROM %s" % table)
print("distinct per row: %s" % ("many" if len(set(drawn)) > ROWS // 2 else len(set(drawn))))
print("in range: %s" % all(0.0 <= value < 1.0 for value in drawn))
# 225,000 draws: a generator that can reach 1.0 in one draw of 2^15 does
# there with a chance of 1 - e^-6.9.
highest = values(cursor, "SELECT MAX(FLOOR(RAND() * 10)) FROM %s a CROSS JOIN %s b CROSS JOIN "
                         "(SELECT k FROM %s WHERE k < 10) c" % (table, table, table))[0]
print("floor of ten draws below ten: %s" % (highest < 10 or highest))
# 10,050 draws of 53 bits meet with a chance of about 6e-9.
distinct, count = cursor.execute("SELECT COUNT(DISTINCT RAND()), COUNT(*) FROM %s a CROSS JOIN "
                                 "(SELECT k FROM %s WHERE k < 67) b" % (table, table)).fetchone()
print("distinct over many rows: %s" % ("all" if distinct == count == ROWS * 67 else repr((distinct, count))))
# RAND beside columns of both sides of a join is drawn for each of 4 x 250
# pairs, each kept with a chance of one half: whichever side the join seeks
# or reads first, every outer row keeps 60 to 190 (8 standard deviations).
load_table(keyspace, "ar_outer", "k int PRIMARY KEY, g int, n int", [(k, 0, 0) for k in range(4)])
load_table(keyspace, "ar_inner", "k int PRIMARY KEY, g int, z int", [(k, 0, 0) for k in range(250)])
per_pair = []
for join in ("{ks}.ar_outer o JOIN {ks}.ar_inner i", "{ks}.ar_inner i JOIN {ks}.ar_outer o",
             "{ks}.ar_outer o LEFT JOIN {ks}.ar_inner i"):
    kept = cursor.execute(("SELECT o.k, COUNT(i.k) FROM %s ON i.g = o.g AND i.z < o.n + 0.5 - RAND() GROUP BY o.k"
                           % join).format(ks=keyspace)).fetchall()
    per_pair.append(len(kept) == 4 and all(60 <= count <= 190 for _, count in kept) or kept)
print("drawn per joined pair: %s" % (all(outcome is True for outcome in per_pair) or per_pair))
children = [eval(subprocess.check_output([sys.executable, __file__, dsn, keyspace, "7"]).decode())
            for _ in range(2)]
print("processes start apart: %s" % (children[0][0] != children[1][0]))
print("seeded sequences repeat: %s" % (children[0][1] == children[1][1]))
print("done")
