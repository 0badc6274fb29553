/*
 * Feeds CQL texts to the static functions of CQLStatementText, which drop terminators, blank the
 * catalog qualifier, rewrite TRUNCATE, find bind markers and read select lists. Several of them
 * share one rule: a character inside a literal, a quoted name or a comment is not code. Results
 * are compared as whole strings, so even a blank too many fails a case.
 */
#include "CassandraODBC/DataEngine/CQLStatementText.h"

#include <gtest/gtest.h>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

struct TextCase
{
    const char* m_input;
    const char* m_expected;
};

TEST(CQLStatementTextTest, TerminatorsGoOnlyOutsideLiteralsNamesAndComments)
{
    // A semicolon in code goes and nothing else does, so ";;  " leaves its two blanks. A doubled
    // quote does not close its literal: in 'it''s;' the semicolon is still inside. A line comment
    // ends at its newline, so the semicolon after "not\n" is dropped while the one before "not"
    // stays.
    const TextCase cases[] = {
        {"SELECT * FROM t;", "SELECT * FROM t"},
        {"INSERT INTO t (k) VALUES (1);;  ", "INSERT INTO t (k) VALUES (1)  "},
        {"INSERT INTO t (k, v) VALUES (1, 'a;b');", "INSERT INTO t (k, v) VALUES (1, 'a;b')"},
        {"INSERT INTO t (k, v) VALUES (1, 'it''s;');", "INSERT INTO t (k, v) VALUES (1, 'it''s;')"},
        {"SELECT \"odd;name\" FROM t;", "SELECT \"odd;name\" FROM t"},
        {"SELECT \"a\"\";b\" FROM t;", "SELECT \"a\"\";b\" FROM t"},
        {"INSERT INTO t (k, v) VALUES (1, $$x;y$$);", "INSERT INTO t (k, v) VALUES (1, $$x;y$$)"},
        {"SELECT k FROM t -- why; not\n;", "SELECT k FROM t -- why; not\n"},
        {"SELECT k FROM t // note;\n;", "SELECT k FROM t // note;\n"},
        {"SELECT /* a;b */ k FROM t;", "SELECT /* a;b */ k FROM t"},
        // An unterminated literal runs to the end and keeps its bytes.
        {"SELECT 'open; FROM t;", "SELECT 'open; FROM t;"},
        {"", ""},
        {";", ""},
    };
    for (const TextCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, CQLStatementText::RemoveTerminators(c.m_input)) << c.m_input;
    }
}

TEST(CQLStatementTextTest, CatalogQualifierIsBlankedOnlyWhereItQualifies)
{
    // The catalog name and its dot become one blank, so "a=Cassandra.ks" turns into "a= ks". The
    // name matches in any letter case, but only as a whole word with a dot behind it and none in
    // front: in ks.cassandra.c it is the middle of a longer name.
    const TextCase cases[] = {
        {"SELECT * FROM Cassandra.ks.t", "SELECT * FROM  ks.t"},
        {"SELECT * FROM CASSANDRA.ks.t", "SELECT * FROM  ks.t"},
        {"SELECT * FROM cassandra.\"Ks\".t", "SELECT * FROM  \"Ks\".t"},
        {"cassandra.ks.t", " ks.t"},
        // Inside literals, quoted names and comments nothing changes.
        {"INSERT INTO t (k, v) VALUES (1, 'Cassandra.rocks')",
         "INSERT INTO t (k, v) VALUES (1, 'Cassandra.rocks')"},
        {"SELECT \"Cassandra.x\" FROM t", "SELECT \"Cassandra.x\" FROM t"},
        {"SELECT k FROM t -- Cassandra.ks\n", "SELECT k FROM t -- Cassandra.ks\n"},
        // A longer word or a qualified name is not the catalog.
        {"SELECT * FROM mycassandra.t", "SELECT * FROM mycassandra.t"},
        {"SELECT * FROM cassandra_ks.t", "SELECT * FROM cassandra_ks.t"},
        {"SELECT ks.cassandra.c FROM t", "SELECT ks.cassandra.c FROM t"},
        {"SELECT cassandra FROM t", "SELECT cassandra FROM t"},
        {"SELECT x FROM t WHERE a=Cassandra.ks", "SELECT x FROM t WHERE a= ks"},
    };
    for (const TextCase& c : cases)
    {
        EXPECT_EQ(c.m_expected, CQLStatementText::RemoveCatalogQualifiers(c.m_input)) << c.m_input;
    }
}

TEST(CQLStatementTextTest, TruncateRule)
{
    struct TruncateCase
    {
        const char* m_input;
        const char* m_expected;
        // Tells only whether the word TABLE was taken out. Leading blanks can be trimmed although
        // it is false, so false does not mean an unchanged text.
        bool m_isRewritten;
    };
    // "TRUNCATE " replaces the two words and the blank behind TABLE stays, hence the two blanks in
    // "TRUNCATE  ks.t".
    const TruncateCase cases[] = {
        {"truncate table ks.t", "TRUNCATE  ks.t", true},
        {" \t TRUNCATE TABLE ks.t", "TRUNCATE  ks.t", true},
        {"Truncate Table \"Ks\".\"T\"", "TRUNCATE  \"Ks\".\"T\"", true},
        {"TRUNCATE TABLE", "TRUNCATE ", true},
        // The trimmed text stays when nothing else changes.
        {"  TRUNCATE ks.t", "TRUNCATE ks.t", false},
        // TABLEX names a table of its own: rewriting it would empty table X.
        {"TRUNCATE TABLEX", "TRUNCATE TABLEX", false},
        {"TRUNCATE TABLE_2", "TRUNCATE TABLE_2", false},
        {"SELECT * FROM t", "SELECT * FROM t", false},
        {"", "", false},
    };
    for (const TruncateCase& c : cases)
    {
        // ApplyTruncateRule edits its argument in place, so each case works on a string of its
        // own.
        std::string text(c.m_input);
        EXPECT_EQ(c.m_isRewritten, CQLStatementText::ApplyTruncateRule(text)) << c.m_input;
        EXPECT_EQ(c.m_expected, text) << c.m_input;
    }
}

// A bind marker counts only outside literals, quoted names and comments.
TEST(CQLStatementTextTest, MarkersAreFoundOnlyInCode)
{
    const struct
    {
        const char* m_input;
        bool m_hasMarker;
    } cases[] = {
        {"UPDATE t SET l = l + [?] WHERE k = 1", true},
        {"SELECT * FROM t WHERE k=?", true},
        {"SELECT '?' FROM t", false},
        {"SELECT \"a?\" FROM t -- ?", false},
        {"SELECT $$?$$ FROM t /* ? */", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.m_hasMarker, CQLStatementText::HasMarker(c.m_input)) << c.m_input;
    }
}

// Each term of a select list: the column it shows ("-" none) and "#" for a
// count, joined by "|"; "*" for SELECT *, "no list" when it cannot be read.
TEST(CQLStatementTextTest, SelectedTermsNameTheColumnsTheyShow)
{
    // Unquoted names are folded to lower case and quoted ones keep theirs, so B gives b and
    // "Mixed" stays. An alias does not hide the column: "a AS x" still shows a. A comma inside
    // parentheses or a comment does not split terms, so "fn(a, b), c" is two terms, the first
    // without a column.
    const TextCase cases[] = {
        {"SELECT a, B, \"Mixed\" FROM t", "a|b|Mixed"},
        {"select a AS x, b as \"Y\" from t WHERE a = 1", "a|b"},
        {"SELECT count(*), COUNT(a) AS n, max(a), a + 1 FROM t", "-#|-#|-|-"},
        {"SELECT writetime(a), token(k), CAST(a AS text), 'lit', 1, null FROM t", "-|-|-|-|-|-"},
        {"SELECT DISTINCT k FROM t", "k"},
        {"SELECT JSON a, b FROM t", "-"},
        {"SELECT * FROM t", "*"},
        {"SELECT /* a, */ a -- b,\n, \"q\"\"uote\" FROM t", "a|q\"uote"},
        {"SELECT fn(a, b), c FROM t", "-|c"},
        {"SELECT a b FROM t", "-"},
        {"INSERT INTO t (a) VALUES (1)", "no list"},
        {"SELECT a, FROM t", "no list"},
        {"SELECT a", "no list"},
        {"", "no list"},
    };
    for (const TextCase& c : cases)
    {
        std::vector<CQLSelectedTerm> terms;
        bool isStar = false;
        std::string read;
        if (!CQLStatementText::GetSelectedTerms(c.m_input, terms, isStar))
        {
            read = "no list";
        }
        else if (isStar)
        {
            read = "*";
        }
        // This loop also runs after a failed read or a star, so terms left behind there would be
        // appended to "no list" or "*" and fail the case.
        for (const CQLSelectedTerm& term : terms)
        {
            read += (read.empty() ? "" : "|") + (term.m_column.empty() ? std::string("-") : term.m_column) +
                    (term.m_isCount ? "#" : "");
        }
        EXPECT_EQ(c.m_expected, read) << c.m_input;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
