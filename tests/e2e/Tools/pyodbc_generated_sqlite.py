"""Generated queries in SQL mode (QueryMode 0) against SQLite on the same rows.

Two tables (facts: ints, bigints, doubles, texts with duplicates, NULLs,
empty strings, trailing blanks, mixed case and non-ASCII, long notes,
decimals of one value written at several scales, and dates;
keys: join keys by int and by text, some matching no fact and some several)
are loaded through the Python Cassandra client on ORVEL_TEST_CASSANDRA_PLAIN
and into an in-memory SQLite database. Queries made from a fixed seed (ORDER
BY, DISTINCT, GROUP BY with aggregates and HAVING, inner and left outer
joins, IN and NOT IN sub-queries, UNION, TOP and LIMIT), then outer joins
on ranges, outer joins over inner joins (three tables; equalities,
ranges and OR in ON), derived tables (DISTINCT, UNION [ALL], GROUP BY,
TOP over ORDER BY, nested, with a correlated sub-query) on either side of
inner, LEFT, RIGHT, FULL and CROSS joins with a small third table, TOP
over ORDER BY over derived tables of every kind (alone or joined), and key
joins whose equality draws RAND() * 0 on either side, each
from a seed of their own, run in child
processes: one with the driver's default memory limit and one per small
MemoryManagerMemoryLimit given (so sorts, DISTINCT and joins swap). Each
result is compared with SQLite's as a multiset, and in order where the ORDER
BY fixes the order. Prints one line per mismatch, a summary line per mode,
the query families whose runs wrote swap files per mode, then "done".

Usage: pyodbc_generated_sqlite.py DSN KEYSPACE [LIMIT...] (LIMIT: a small
memory limit in megabytes, each run in a child of its own; 1 by default).
"""
import datetime
import decimal
import random
import sqlite3
import sys

from cassandra.concurrent import execute_concurrent_with_args

from tools_support import keyspace_session, results_per_mode

dsn, keyspace = sys.argv[1], sys.argv[2]
small_limits = [int(limit) for limit in sys.argv[3:]] or [1]
data = random.Random(80)

# Texts that compare differently by byte, by case, by trailing blanks and by
# UTF-16 unit ('\uff21' sorts after a surrogate pair in UTF-16, before it in UTF-8).
WORDS = ["", " ", "a", "a ", "a  ", "A", "ab", "Ab", "aB", "abc", "abc ", "b", "B", "z", "Z", "zz",
         "\u00e9", "e\u0301", "\u00df", "\u65e5\u672c", "\u03a9", "\uff21", "\U0001F600", "x\U0001F600",
         "0", "10", "9", "-1", "mixed Case", "MIXED case", "tail\t", "a\u00e9"]
FACTS, KEYS = 3000, 1200


def pick_text():
    roll = data.random()
    if roll < 0.07:
        return None
    if roll < 0.6:
        return data.choice(WORDS)
    return "w%d" % data.randrange(300)


def pick_key():
    roll = data.random()
    if roll < 0.05:
        return None
    return data.choice(["k%d" % data.randrange(260), "K%d" % data.randrange(20), "k%d " % data.randrange(20)])


NOTES = ["note-%04d-%s" % (n, "".join(data.choice("abcdefgh ") for _ in range(400 + data.randrange(1000))))
         for n in range(900)]
facts = [(i,
          None if data.random() < 0.08 else data.randrange(200),
          None if data.random() < 0.05 else data.randrange(-10 ** 12, 10 ** 12),
          None if data.random() < 0.05 else data.randrange(-2000, 2000) / 4.0,
          pick_text(), pick_key(), data.choice(NOTES),
          None if data.random() < 0.05 else
          decimal.Decimal("%.*f" % (data.choice([1, 2, 4]), data.randrange(-60, 60) / 4.0)),
          None if data.random() < 0.05 else datetime.date(2024, 1, 1) + datetime.timedelta(days=data.randrange(90)))
         for i in range(FACTS)]
keys = [(i,
         None if data.random() < 0.03 else data.randrange(260),
         pick_key(),
         pick_text(),
         data.randrange(100))
        for i in range(KEYS)]

# The plain side of the joins with derived tables: few rows, so that a FULL or CROSS join stays small.
small = [(i, num, tkey, txt) for i, num, _, _, txt, tkey, _, _, _ in facts[:70]]

cluster, session = keyspace_session(keyspace)
for ddl in ("DROP TABLE IF EXISTS {ks}.facts", "DROP TABLE IF EXISTS {ks}.keys", "DROP TABLE IF EXISTS {ks}.small",
            "CREATE TABLE {ks}.small (id int PRIMARY KEY, num int, tkey text, txt text)",
            "CREATE TABLE {ks}.facts (id int PRIMARY KEY, num int, big bigint, dbl double, txt text, tkey text,"
            " note text, dec decimal, day date)",
            "CREATE TABLE {ks}.keys (id int PRIMARY KEY, num int, tkey text, label text, weight int)"):
    session.execute(ddl.format(ks=keyspace))
execute_concurrent_with_args(
    session, session.prepare("INSERT INTO %s.facts (id, num, big, dbl, txt, tkey, note, dec, day)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)" % keyspace), facts, concurrency=100,
    raise_on_first_error=True)
execute_concurrent_with_args(
    session, session.prepare("INSERT INTO %s.keys (id, num, tkey, label, weight) VALUES (?, ?, ?, ?, ?)" % keyspace),
    keys, concurrency=100, raise_on_first_error=True)
execute_concurrent_with_args(
    session, session.prepare("INSERT INTO %s.small (id, num, tkey, txt) VALUES (?, ?, ?, ?)" % keyspace), small,
    concurrency=100, raise_on_first_error=True)
cluster.shutdown()

database = sqlite3.connect(":memory:")
database.execute("CREATE TABLE small (id INTEGER, num INTEGER, tkey TEXT, txt TEXT)")
database.executemany("INSERT INTO small VALUES (?, ?, ?, ?)", small)
database.execute("CREATE TABLE facts (id INTEGER, num INTEGER, big INTEGER, dbl REAL, txt TEXT, tkey TEXT, note TEXT,"
                 " dec REAL, day TEXT)")
database.execute("CREATE TABLE keys (id INTEGER, num INTEGER, tkey TEXT, label TEXT, weight INTEGER)")
database.executemany("INSERT INTO facts VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     [row[:7] + (None if row[7] is None else float(row[7]),
                                 None if row[8] is None else row[8].isoformat()) for row in facts])
database.executemany("INSERT INTO keys VALUES (?, ?, ?, ?, ?)", keys)

# Columns by kind; each family below writes the driver's SQL and SQLite's.
F_COLUMNS = ["num", "big", "dbl", "txt", "tkey", "note"]
K_COLUMNS = ["num", "tkey", "label", "weight"]
NUMERIC = {"num", "big", "dbl", "weight"}
query = random.Random(7)


def condition(alias, columns):
    column = query.choice(columns)
    name = alias + column
    if column in NUMERIC:
        bound = {"num": 200, "big": 10 ** 12, "dbl": 500, "weight": 100}[column]
        value = query.randrange(-bound, bound)
        return query.choice(["%s > %d" % (name, value), "%s <= %d" % (name, value), "%s IS NULL" % name,
                             "%s BETWEEN %d AND %d" % (name, value, value + bound // 3), "%s <> %d" % (name, value)])
    word = "'%s'" % query.choice(WORDS + ["w1", "w15", "k3", "k3 ", "K3"]).replace("'", "''")
    return query.choice(["%s = %s" % (name, word), "%s < %s" % (name, word), "%s >= %s" % (name, word),
                         "%s IS NOT NULL" % name, "%s IN (%s, 'w7', '')" % (name, word)])


def order_by(keys_and_tie):
    """ORDER BY of (expression, direction) pairs; SQLite's form places NULLs as the driver does."""
    ours = ", ".join("%s %s" % (key, direction) for key, direction in keys_and_tie)
    theirs = ", ".join("%s %s %s" % (key, direction, NULLS[direction]) for key, direction in keys_and_tie)
    return " ORDER BY " + ours, " ORDER BY " + theirs


def directions(columns):
    return [(column, query.choice(["ASC", "DESC"])) for column in columns]


def top(ours, theirs, ordered):
    """TOP n or LIMIT n on an ordered query (the order is total, so the rows are fixed)."""
    if not ordered or query.random() < 0.6:
        return ours, theirs
    count = query.choice([0, 1, 7, 100, 2500])
    if query.random() < 0.5:
        head = "SELECT DISTINCT " if ours.startswith("SELECT DISTINCT ") else "SELECT "
        return ours.replace(head, head + "TOP %d " % count, 1), theirs + " LIMIT %d" % count
    return ours + " LIMIT %d" % count, theirs + " LIMIT %d" % count


def sort_query():
    columns = query.sample(F_COLUMNS, query.randint(1, 3))
    selected = ["id"] + query.sample(F_COLUMNS, query.randint(1, 3))
    where = " WHERE " + condition("", F_COLUMNS) if query.random() < 0.3 else ""
    base = "SELECT %s FROM {ks}facts%s" % (", ".join(selected), where)
    ours, theirs = order_by(directions(columns) + [("id", query.choice(["ASC", "DESC"]))])
    return top(base + ours, base.replace("{ks}", "") + theirs, True) + (True,)


def distinct_query():
    columns = query.sample(F_COLUMNS, query.randint(1, 3))
    where = " WHERE " + condition("", F_COLUMNS) if query.random() < 0.2 else ""
    base = "SELECT DISTINCT %s FROM {ks}facts%s" % (", ".join(columns), where)
    if query.random() < 0.5:
        ours, theirs = order_by(directions(columns))
        return top(base + ours, base.replace("{ks}", "") + theirs, True) + (True,)
    return base, base.replace("{ks}", ""), False


def aggregates(alias, columns):
    chosen = []
    for _ in range(query.randint(1, 4)):
        column = alias + query.choice(columns)
        kind = query.choice(["COUNT(*)", "COUNT", "SUM", "MIN", "MAX", "COUNT(DISTINCT"])
        if "COUNT(*)" == kind:
            chosen.append(kind)
        elif "SUM" == kind:
            chosen.append("SUM(%s%s)" % (alias, query.choice(["num", "big", "dbl"] if alias != "k." else ["num", "weight"])))
        elif "COUNT(DISTINCT" == kind:
            chosen.append("COUNT(DISTINCT %s)" % column)
        else:
            chosen.append("%s(%s)" % (kind, column))
    return chosen


def group_query():
    groups = query.sample(["num", "txt", "tkey", "note", "big", "dec", "day"], query.randint(1, 2))
    selected = groups + aggregates("", F_COLUMNS)
    where = " WHERE " + condition("", F_COLUMNS) if query.random() < 0.2 else ""
    having = " HAVING COUNT(*) > %d" % query.choice([1, 2, 5, 20]) if query.random() < 0.3 else ""
    base = "SELECT %s FROM {ks}facts%s GROUP BY %s%s" % (", ".join(selected), where, ", ".join(groups), having)
    if query.random() < 0.5:
        ours, theirs = order_by(directions(groups))
        return top(base + ours, base.replace("{ks}", "") + theirs, True) + (True,)
    return base, base.replace("{ks}", ""), False


def join_query():
    kind = query.choice(["JOIN", "INNER JOIN", "LEFT OUTER JOIN", "LEFT JOIN"])
    on = query.choice(["f.num = k.num", "f.tkey = k.tkey", "f.num = k.num AND f.tkey = k.tkey"])
    source = "{ks}facts f %s {ks}keys k ON %s" % (kind, on)
    where = " WHERE " + condition("f.", F_COLUMNS) if query.random() < 0.3 else ""
    if query.random() < 0.3:
        groups = ["f." + query.choice(["num", "txt", "tkey"])]
        selected = groups + aggregates("k.", K_COLUMNS)
        base = "SELECT %s FROM %s%s GROUP BY %s" % (", ".join(selected), source, where, groups[0])
        return base, base.replace("{ks}", ""), False
    selected = ["f.id", "k.id"] + ["f." + c for c in query.sample(F_COLUMNS, query.randint(0, 2))] + \
        ["k." + c for c in query.sample(K_COLUMNS, query.randint(1, 2))]
    base = "SELECT %s FROM %s%s" % (", ".join(selected), source, where)
    if query.random() < 0.5:
        keys_ = directions(query.sample(["f.num", "f.txt", "k.label", "k.weight"], query.randint(0, 2)))
        ours, theirs = order_by(keys_ + [("f.id", "ASC"), ("k.id", query.choice(["ASC", "DESC"]))])
        return top(base + ours, base.replace("{ks}", "") + theirs, True) + (True,)
    return base, base.replace("{ks}", ""), False


def in_query():
    column = query.choice(["num", "tkey"])
    negated = query.choice(["IN", "NOT IN"])
    inner = "SELECT %s FROM {ks}keys WHERE %s" % (column, condition("", K_COLUMNS))
    if "NOT IN" == negated and query.random() < 0.7:
        inner += " AND %s IS NOT NULL" % column
    base = "SELECT id, %s, txt FROM {ks}facts WHERE %s %s (%s)" % (column, column, negated, inner)
    return base, base.replace("{ks}", ""), False


def union_query():
    pairs = [("txt", "label"), ("tkey", "tkey"), ("num", "weight"), ("num", "num")]
    left, right = query.choice(pairs)
    operator = query.choice(["UNION", "UNION ALL"])
    base = "SELECT %s FROM {ks}facts WHERE %s %s SELECT %s FROM {ks}keys WHERE %s" % (
        left, condition("", F_COLUMNS), operator, right, condition("", K_COLUMNS))
    return base, base.replace("{ks}", ""), False


FAMILIES = [sort_query, distinct_query, group_query, join_query, in_query, union_query]
ranges = random.Random(23)
# Outer joins whose ON compares the tables with < or > by kind: (condition, rows of the preserved side
# read). An equality beside the range leaves many rows unmatched; a range alone matches many rows for
# each row, so few are read.
RANGE_JOINS = {
    "LEFT": [("f.num = k.num AND k.weight > f.num", 300), ("f.num = k.num AND k.weight < f.num", 300),
             ("f.tkey = k.tkey AND k.num > f.num", 300), ("f.tkey = k.tkey AND k.num <= f.num", 300),
             ("k.num > f.num", 8), ("f.num >= k.num", 8), ("k.num > f.num AND k.weight < f.num", 8)],
    "RIGHT": [("k.num = f.num AND f.num > k.weight", 200), ("k.tkey = f.tkey AND f.num > k.num", 200),
              ("k.tkey = f.tkey AND f.num < k.num", 200), ("f.num > k.num", 3),
              ("f.num <= k.weight AND f.big > k.num", 3)],
}


def range_join_query():
    """A LEFT or RIGHT outer join on a range (alone, beside an equality, over two columns), the
    NULL-supplying side read through expressions, conditions and aggregates."""
    kind = ranges.choice(["LEFT", "RIGHT"])
    on, count = ranges.choice(RANGE_JOINS[kind])
    keep, other = ("f", "k") if "LEFT" == kind else ("k", "f")
    source = "{ks}facts f %s %sJOIN {ks}keys k ON %s" % (kind, ranges.choice(["OUTER ", ""]), on)
    where = "%s.id < %d" % (keep, count)
    if ranges.random() < 0.3:
        where += " AND " + ranges.choice(["%s.num IS NULL" % other, "COALESCE(%s.tkey, 'none') = 'none'" % other,
                                          "%s.num + 0 > 50" % other])
    if ranges.random() < 0.25:
        base = "SELECT %s.id, COUNT(%s.num), MAX(%s.num), SUM(%s.num + 1) FROM %s WHERE %s GROUP BY %s.id" % (
            keep, other, other, other, source, where, keep)
    else:
        base = ("SELECT f.id, k.id, COALESCE({o}.num, -1), {o}.num + 0, {o}.tkey, "
                "CASE WHEN {o}.num IS NULL THEN 'none' ELSE {o}.tkey END FROM %s WHERE %s").format(o=other) % (
            source, where)
    return base, base.replace("{ks}", ""), False


nesting = random.Random(34)
# Outer joins whose NULL-supplying side is itself a join of facts and keys (f, k), the third table keys
# again (j): ON conditions by an equality, ranges beside it or alone, and OR; with the rows of the
# preserved j side read (where it is preserved: a join no index serves runs its joined side again for
# each of them, so few). Every table of the joined side must read NULL where a row extends it.
NESTED_ONS = [("k.num = j.num", 300), ("k.tkey = j.tkey", 300), ("k.num = j.num AND f.num < j.weight", 15),
              ("k.num < j.num AND f.num > j.num - 3", 15), ("(k.num = j.num OR f.num = j.weight)", 15),
              ("(k.tkey = j.tkey OR k.weight > j.weight + 95)", 15), ("f.num >= j.weight AND k.num < j.num", 15)]
NESTED_EXTRAS = ["k.num IS NULL", "f.id IS NULL", "COALESCE(k.tkey, 'none') = 'none'", "f.num + 0 > 50", "j.id > 0",
                 "(f.id IS NOT NULL OR j.num < 20)"]


def nested_outer_join_query():
    """A RIGHT, FULL or LEFT outer join over an inner join of facts and keys (three tables), the joined
    side read through columns, expressions, conditions and aggregates."""
    kind = nesting.choice(["RIGHT", "FULL", "LEFT"])
    on, count = nesting.choice(NESTED_ONS)
    pair = "{ks}facts f %s {ks}keys k ON f.num = k.num AND f.id < 400" % nesting.choice(["JOIN", "INNER JOIN"])
    outer = nesting.choice(["OUTER ", ""])
    if "LEFT" == kind:
        source = "{ks}keys j LEFT %sJOIN (%s) ON %s" % (outer, pair, on)
    else:
        source = "%s %s %sJOIN {ks}keys j ON %s" % (pair, kind, outer, on)
    conditions = [] if "FULL" == kind else ["j.id < %d" % count]
    if nesting.random() < 0.5:
        conditions.append(nesting.choice(NESTED_EXTRAS))
    where = " WHERE " + " AND ".join(conditions) if conditions else ""
    roll = nesting.random()
    if roll < 0.2:
        base = "SELECT COUNT(f.id), COUNT(k.id), SUM(k.num), SUM(f.num + 1), COUNT(*) FROM %s%s" % (source, where)
    elif roll < 0.35 and "FULL" != kind:
        base = "SELECT j.id, COUNT(k.id), MAX(f.num), SUM(k.weight + 0) FROM %s%s GROUP BY j.id" % (source, where)
    else:
        base = ("SELECT f.id, k.id, j.id, f.num + 0, COALESCE(k.num, -1), k.tkey, "
                "CASE WHEN f.id IS NULL THEN 'none' ELSE f.tkey END FROM %s%s") % (source, where)
    return base, base.replace("{ks}", ""), False


derived = random.Random(57)
# Derived tables of two columns (g a number, t a text), each as the driver's SQL and SQLite's: DISTINCT,
# UNION, UNION ALL, GROUP BY, TOP over ORDER BY, one nested in another, one with a correlated sub-query.
DERIVED_TABLES = [
    ("SELECT DISTINCT num AS g, tkey AS t FROM {ks}keys",) * 2,
    ("SELECT DISTINCT weight AS g, label AS t FROM {ks}keys WHERE id < 300",) * 2,
    ("SELECT num AS g, tkey AS t FROM {ks}keys UNION SELECT num, tkey FROM {ks}facts",) * 2,
    ("SELECT num AS g, tkey AS t FROM {ks}keys WHERE id < 150 UNION "
     "SELECT num, tkey FROM {ks}facts WHERE id < 150",) * 2,
    ("SELECT num AS g, tkey AS t FROM {ks}keys UNION ALL SELECT weight, label FROM {ks}keys",) * 2,
    ("SELECT num AS g, MAX(tkey) AS t FROM {ks}keys GROUP BY num",) * 2,
    ("SELECT TOP 40 num AS g, tkey AS t FROM {ks}keys ORDER BY num DESC, id",
     "SELECT num AS g, tkey AS t FROM keys ORDER BY num DESC NULLS LAST, id LIMIT 40"),
    ("SELECT DISTINCT n.g, n.t FROM (SELECT num AS g, tkey AS t FROM {ks}keys UNION ALL "
     "SELECT num, txt FROM {ks}facts WHERE id < 100) n WHERE n.g IS NOT NULL",) * 2,
    ("SELECT k2.num AS g, k2.tkey AS t FROM {ks}keys k2 WHERE k2.id < 300 AND EXISTS "
     "(SELECT 1 FROM {ks}facts f2 WHERE f2.num = k2.num AND f2.id < 200)",) * 2,
]
DERIVED_ONS = ["s.num = d.g", "s.tkey = d.t", "s.num = d.g AND s.tkey <> d.t", "s.num < d.g - 150",
               "(s.num = d.g OR s.tkey = d.t)"]


def derived_join_query():
    """A derived table on either side of an inner, LEFT, RIGHT, FULL or CROSS join with the small table (or
    with another derived table), read through columns, a count or a grouping."""
    ours, theirs = derived.choice(DERIVED_TABLES)
    kind = derived.choice(["JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"])
    on = "" if "CROSS JOIN" == kind else " ON " + derived.choice(DERIVED_ONS)
    if derived.random() < 0.2:
        # Both sides derived: the other a grouping of the small table.
        plain = "(SELECT num, tkey, MIN(id) AS id, MAX(txt) AS txt FROM {ks}small GROUP BY num, tkey) s"
    else:
        plain = "{ks}small s"
    sides = [(plain, plain), ("(%s) d" % ours, "(%s) d" % theirs)]
    if derived.random() < 0.5:
        sides.reverse()
    sources = ["%s %s %s%s" % (sides[0][i], kind, sides[1][i], on) for i in range(2)]
    # A CROSS join's many rows are read through a count or a grouping.
    roll = derived.random() * (0.4 if "CROSS JOIN" == kind else 1.0)
    if roll < 0.25:
        select = "SELECT COUNT(*), COUNT(d.g), COUNT(s.id), SUM(d.g) FROM %s"
    elif roll < 0.4:
        select = "SELECT d.g, COUNT(s.id), MAX(s.txt) FROM %s GROUP BY d.g"
    else:
        select = "SELECT s.id, s.num, d.g, d.t FROM %s"
    return select % sources[0], select % sources[1].replace("{ks}", ""), False


topped = random.Random(91)
# Derived tables of two columns (g a number, t a text) for TOP over ORDER BY: each set operation the engine
# runs (UNION, UNION ALL, three operands), DISTINCT, GROUP BY, a join, and nestings of these (DISTINCT over
# UNION ALL, a TOP over ORDER BY over a UNION); the engine runs neither EXCEPT nor INTERSECT.
TOPPED_TABLES = [
    ("SELECT num AS g, tkey AS t FROM {ks}keys UNION SELECT num, tkey FROM {ks}facts",) * 2,
    ("SELECT num AS g, tkey AS t FROM {ks}keys WHERE id < 200 UNION ALL SELECT weight, label FROM {ks}keys",) * 2,
    ("SELECT num AS g, txt AS t FROM {ks}facts WHERE id < 500 UNION ALL SELECT num, tkey FROM {ks}keys "
     "UNION SELECT weight, label FROM {ks}keys WHERE id < 90",) * 2,
    ("SELECT DISTINCT num AS g, tkey AS t FROM {ks}facts",) * 2,
    ("SELECT num AS g, MAX(txt) AS t FROM {ks}facts GROUP BY num",) * 2,
    ("SELECT k2.weight AS g, f2.tkey AS t FROM {ks}keys k2 JOIN {ks}facts f2 ON f2.num = k2.num "
     "WHERE k2.id < 120",) * 2,
    ("SELECT DISTINCT n.g, n.t FROM (SELECT num AS g, tkey AS t FROM {ks}keys UNION ALL "
     "SELECT num, txt FROM {ks}facts WHERE id < 300) n",) * 2,
    ("SELECT TOP 50 n.g, n.t FROM (SELECT num AS g, tkey AS t FROM {ks}keys UNION ALL "
     "SELECT weight, label FROM {ks}keys) n ORDER BY n.g DESC, n.t",
     "SELECT n.g, n.t FROM (SELECT num AS g, tkey AS t FROM keys UNION ALL "
     "SELECT weight, label FROM keys) n ORDER BY n.g DESC NULLS LAST, n.t NULLS FIRST LIMIT 50"),
]


def top_derived_query():
    """TOP over ORDER BY (by names or by positions) over a derived table of TOPPED_TABLES, alone, filtered,
    or on either side of an inner or LEFT join with the small table; every selected column is a key, so the
    first rows are fixed."""
    ours, theirs = topped.choice(TOPPED_TABLES)
    count = topped.choice([1, 3, 17, 60])
    keys_ = [("d.g", topped.choice(["ASC", "DESC"])), ("d.t", topped.choice(["ASC", "DESC"]))]
    roll = topped.random()
    if roll < 0.5:
        selected, source = "d.g, d.t", "(%s) d"
        if topped.random() < 0.3:
            source += " WHERE d.g > 50"
    else:
        kind = topped.choice(["JOIN", "LEFT JOIN"])
        sides = ["{ks}small s", "(%s) d"]
        if topped.random() < 0.5:
            sides.reverse()
        selected, source = "s.id, d.g, d.t", "%s %s %s ON s.num = d.g" % (sides[0], kind, sides[1])
        keys_.append(("s.id", topped.choice(["ASC", "DESC"])))
    if topped.random() < 0.3:
        # By positions.
        keys_ = [(str(position + 1), direction) for position, (_, direction) in enumerate(keys_)]
    by_ours, by_theirs = order_by(keys_)
    base = "SELECT %s FROM %s" % (selected, source)
    return ("SELECT TOP %d " % count + base[len("SELECT "):] % ours + by_ours,
            (base % theirs).replace("{ks}", "") + by_theirs + " LIMIT %d" % count, True)


drawn = random.Random(113)
# Key equalities holding RAND() * 0 (always 0, so SQLite's form leaves it out) on the outer side, the inner
# side or both: never a seek key, each is tested per pair. Inner sides by the partition key (id) and by a
# plain column or text, beside another equality or alone; outer sides plain or derived.
DRAWN_OUTERS = ["{ks}small s", "(SELECT id, num, tkey FROM {ks}small WHERE id < 45) s",
                "(SELECT DISTINCT num AS id, num, tkey FROM {ks}small) s"]
DRAWN_KEYS = [("k.id", "s.num * 4 + %s"), ("k.id", "%s + s.id * 17"), ("k.num", "s.num + %s"),
              ("k.tkey", "CASE WHEN %s < 2 THEN s.tkey END")]
DRAWS = ["RAND() * 0", "FLOOR(RAND() * 0)", "0 * RAND()"]


def drawn_key_query():
    """A join of the small table (or a derived table of it) with keys whose key equality draws RAND."""
    column, outer_side = drawn.choice(DRAWN_KEYS)
    draw = drawn.choice(DRAWS)
    if "k.tkey" == column:
        ours, theirs = "k.tkey = %s" % (outer_side % draw), "k.tkey = s.tkey"
    else:
        inner_side = column
        if drawn.random() < 0.3:
            # Drawn on the inner side as well.
            inner_side = "%s + %s" % (column, drawn.choice(DRAWS))
        ours = "%s = %s" % (inner_side, outer_side % draw)
        theirs = "%s = %s" % (column, outer_side % "0")
    if drawn.random() < 0.3:
        ours, theirs = ("%s AND s.tkey = k.tkey" % ours, "%s AND s.tkey = k.tkey" % theirs)
    outer = drawn.choice(DRAWN_OUTERS)
    form = drawn.choice(["JOIN", "LEFT JOIN", "RIGHT JOIN", "comma", "IN"])
    if "comma" == form:
        source = ["%s, {ks}keys k WHERE %s" % (outer, on) for on in (ours, theirs)]
    elif "RIGHT JOIN" == form:
        source = ["{ks}keys k RIGHT JOIN %s ON %s" % (outer, on) for on in (ours, theirs)]
    elif "IN" == form:
        column = "k.id" if "k.tkey" == column else column
        source = ["%s JOIN {ks}keys k ON %s IN (s.num + %s, s.id + 1)" % (outer, column, value)
                  for value in (draw, "0")]
    else:
        source = ["%s %s {ks}keys k ON %s" % (outer, form, on) for on in (ours, theirs)]
    if drawn.random() < 0.3:
        select = "SELECT s.id, COUNT(k.id), MAX(k.label) FROM %s GROUP BY s.id"
    else:
        select = "SELECT s.id, s.num, k.id, k.num, k.label FROM %s"
    return select % source[0], (select % source[1]).replace("{ks}", ""), False


def normal(value):
    """Numbers as int where integral (the driver may answer a SUM as DECIMAL or BIGINT)."""
    if isinstance(value, decimal.Decimal):
        return int(value) if value == value.to_integral_value() else float(value)
    if isinstance(value, float) and value.is_integer():
        return int(value)
    if isinstance(value, datetime.date):
        return value.isoformat()
    return value



# Where the driver places NULLs in a sort, told to SQLite per direction.
NULLS = {"ASC": "NULLS FIRST", "DESC": "NULLS LAST"}
queries = []
for _ in range(200):
    family = query.choice(FAMILIES)
    queries.append(family() + (family.__name__[:-len("_query")],))
for _ in range(40):
    queries.append(range_join_query() + ("range join",))
for _ in range(40):
    queries.append(nested_outer_join_query() + ("outer join over join",))
for _ in range(60):
    queries.append(derived_join_query() + ("derived join",))
for _ in range(60):
    queries.append(top_derived_query() + ("top over derived",))
for _ in range(40):
    queries.append(drawn_key_query() + ("drawn key",))
modes = [("default", None)] + [("%d MB" % limit, limit) for limit in small_limits]
statements = [ours.format(ks=keyspace + ".") for ours, _, _, _ in queries]
results_by_mode = results_per_mode(dsn, modes, statements, normal)


def first_difference(rows, expected):
    for index, (row, want) in enumerate(zip(rows, expected)):
        if row != want:
            return "row %d %r, sqlite %r" % (index, row, want)
    return "%d rows, sqlite %d" % (len(rows), len(expected))


expected_rows = [[tuple(normal(value) for value in row) for row in database.execute(theirs).fetchall()]
                 for _, theirs, _, _ in queries]
for name, _ in modes:
    results = results_by_mode[name]
    if results is None:
        print("%s: no results" % name)
        continue
    mismatches, swapped = 0, set()
    for (ours, _, ordered, family), expected, (rows, wrote) in zip(queries, expected_rows, results):
        if wrote:
            swapped.add(family)
        if isinstance(rows, str):
            mismatches += 1
            print("mismatch [%s] %s: %s" % (name, ours.format(ks=""), rows))
            continue
        if not ordered:
            rows, expected = sorted(rows, key=repr), sorted(expected, key=repr)
        if rows != expected:
            mismatches += 1
            print("mismatch [%s] %s: %s" % (name, ours.format(ks=""), first_difference(rows, expected)))
    print("%s: %d queries, %s" % (name, len(queries),
                                  "all as sqlite" if 0 == mismatches else "%d differ from sqlite" % mismatches))
    print("%s: swap files written by %s" % (name, ", ".join(sorted(swapped)) if swapped else "none"))
print("done")
