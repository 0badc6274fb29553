"""RAND through pyodbc in SQL mode (QueryMode 0) over a table of 150 rows:
RAND() is a new value at each evaluation, differs between processes, and
RAND(n) starts a sequence that repeats; in a join condition it is drawn
for each joined pair, also beside the outer row's side of a key equality. Prints one "name: outcome" line per
step, then "done".

Usage: pyodbc_rand.py DSN KEYSPACE
"""
import subprocess
import sys

import pyodbc

from tools_support import keyspace_session, load_table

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
# RAND beside the outer row's column in the key equality: one outer row of
# key 0 against 60 rows of key 0 and 3 of key 1. Drawn per pair, each of the
# 63 pairs is kept with a chance of one half (31.5 on average, standard
# deviation 4); drawn once per outer row and sought, the count is 60 or 3.
# Every count lies within 6 standard deviations, the 40 counts differ and
# their mean is within 6 of its standard deviations.
load_table(keyspace, "ar_sro", "k int PRIMARY KEY", [(0,)])
cluster, session = keyspace_session(keyspace)
session.execute("DROP TABLE IF EXISTS %s.ar_srk" % keyspace)
session.execute("CREATE TABLE %s.ar_srk (k int, c int, v int, PRIMARY KEY (k, c))" % keyspace)
for k, c in [(0, c) for c in range(60)] + [(1, c) for c in range(3)]:
    session.execute("INSERT INTO %s.ar_srk (k, c, v) VALUES (%d, %d, 0)" % (keyspace, k, c))
cluster.shutdown()
DRAW = "o.k + FLOOR(2 * RAND())"
keyed = {
    "inner": "SELECT COUNT(*) FROM {ks}.ar_sro o INNER JOIN {ks}.ar_srk i ON i.k = %s" % DRAW,
    "left": "SELECT COUNT(i.c) FROM {ks}.ar_sro o LEFT JOIN {ks}.ar_srk i ON i.k = %s" % DRAW,
    "right": "SELECT COUNT(i.c) FROM {ks}.ar_srk i RIGHT JOIN {ks}.ar_sro o ON %s = i.k" % DRAW,
    "derived outer": "SELECT COUNT(*) FROM (SELECT k FROM {ks}.ar_sro) o JOIN {ks}.ar_srk i ON i.k = %s" % DRAW,
    "comma": "SELECT COUNT(*) FROM {ks}.ar_sro o, {ks}.ar_srk i WHERE i.k = %s" % DRAW,
    "in list": "SELECT COUNT(*) FROM {ks}.ar_sro o JOIN {ks}.ar_srk i ON i.k IN (%s, 7)" % DRAW,
    "one table": "SELECT COUNT(*) FROM {ks}.ar_srk i WHERE i.k = FLOOR(2 * RAND())",
}
RUNS = 40
faults = []


def check(form, counts):
    if not (all(8 <= count <= 55 for count in counts) and len(set(counts)) > 1 and
            27.5 <= sum(counts) / RUNS <= 35.5):
        faults.append((form, sorted(set(counts))))


for form, query in keyed.items():
    counts = [values(cursor, query.format(ks=keyspace))[0] for _ in range(RUNS)]
    check(form, counts)
# An UPDATE by the whole partition key draws for each row it reads too.
check("update", [cursor.execute("UPDATE %s.ar_srk SET v = v + 1 WHERE k = FLOOR(2 * RAND())" % keyspace).rowcount
                 for _ in range(RUNS)])
print("key equality drawn per pair: %s" % (not faults or faults))
# A derived table's drawn column is one value per row wherever the query
# reads it: beside itself, in a condition, and as the outer side of a key
# join, whose partners then all hold the key the row holds (60 or 3 of them).
DRAWN_ONCE = [
    ("SELECT d.x, d.x + 0 FROM (SELECT RAND() AS x FROM {ks}.ar_rand) d", None),
    ("SELECT d.x, 0 FROM (SELECT FLOOR(2 * RAND()) AS x FROM {ks}.ar_rand) d WHERE d.x = 0", None),
    ("SELECT o.kk, i.k FROM (SELECT k + FLOOR(2 * RAND()) AS kk FROM {ks}.ar_sro) o "
     "JOIN {ks}.ar_srk i ON i.k = o.kk", (60, 3)),
    ("SELECT o.kk, i.k FROM (SELECT k + FLOOR(2 * RAND()) AS kk FROM {ks}.ar_sro) o "
     "LEFT JOIN {ks}.ar_srk i ON i.k = o.kk", (60, 3)),
]
split = []
for query, counts in DRAWN_ONCE:
    for _ in range(10):
        rows = cursor.execute(query.format(ks=keyspace)).fetchall()
        if any(row[0] != row[1] for row in rows) or (counts is not None and len(rows) not in counts):
            split.append((query, len(rows), [tuple(row) for row in rows if row[0] != row[1]][:2]))
            break
print("derived column one value per row: %s" % (not split or split))
children = [eval(subprocess.check_output([sys.executable, __file__, dsn, keyspace, "7"]).decode())
            for _ in range(2)]
print("processes start apart: %s" % (children[0][0] != children[1][0]))
print("seeded sequences repeat: %s" % (children[0][1] == children[1][1]))
print("done")
