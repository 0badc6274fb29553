/*
 * Checks that passing work down to the store does not change a statement's rows. The same rows are
 * loaded into SQLite and into the evaluator's tables, which the scripted store also uses. For each
 * case CheckRows scripts the store, optimizes the statement, and compares SQLite's sorted rows
 * with those of the prepared tree and of the optimized one.
 */
#include <gtest/gtest.h>

#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AETreeEvaluator.h"
#include "tests/SQLEngine/SqliteOracle.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// What the data store takes and what remains in the tree deliver together
// the rows of the statement: the remaining tree, evaluated over the store's
// results, against SQLite running the same text over the same rows.
class AEPassdownRowsTest : public AEOptimizerTestFixture
{
protected:
    void SetUp() override
    {
        AEOptimizerTestFixture::SetUp();
        SetEngineText(3, u"N");
        m_oracle.Execute(
            "CREATE TABLE t (a INTEGER, b VARCHAR(20), c DOUBLE);"
            "INSERT INTO t VALUES (1, 'x', 1.5), (2, 'y', 2.5), (3, 'x', NULL), (NULL, 'z', 0.5),"
            " (2, NULL, 3.5);"
            "CREATE TABLE u (a INTEGER, d VARCHAR(10));"
            "INSERT INTO u VALUES (1, 'p'), (2, 'q'), (2, 'r'), (4, 's'), (NULL, 't');");
        using Row = AETreeEvaluator::Row;
        // These must stay equal to the INSERT statements above, with cells as text and nullopt for
        // NULL. The repeated 2, the unmatched 3 and 4 and the NULL keys give the joins duplicates
        // and unmatched rows on both sides.
        m_evaluator.m_tables["t"] = {Row{"1", "x", "1.5"}, Row{"2", "y", "2.5"}, Row{"3", "x", std::nullopt},
                                     Row{std::nullopt, "z", "0.5"}, Row{"2", std::nullopt, "3.5"}};
        m_evaluator.m_tables["u"] = {Row{"1", "p"}, Row{"2", "q"}, Row{"2", "r"}, Row{"4", "s"},
                                     Row{std::nullopt, "t"}};
        m_factory.m_data = &m_evaluator.m_tables;
    }

    struct RowsCase
    {
        const char* sql;
        std::set<std::string> accepting;
        // Given to both the filter and the join handler, so a case need not say which one takes a
        // clause.
        std::set<std::string> clauses;
        // A line of the record that shows the store took its part.
        const char* taken;
    };

    void CheckRows(const std::vector<RowsCase>& cases)
    {
        for (const RowsCase& c : cases)
        {
            SCOPED_TRACE(c.sql);
            m_factory.Reset();
            m_factory.m_accepting = c.accepting;
            m_factory.m_filterClauses = c.clauses;
            m_factory.m_joinClauses = c.clauses;
            EXPECT_EQ("", Optimize(c.sql));
            // Equal rows alone would also pass if the store refused everything, so the record must
            // prove that the expected exchange took place.
            EXPECT_NE(std::string::npos, m_factory.Record().find(c.taken)) << m_factory.Record();
            const SqliteOracle::Rows expected = m_oracle.QuerySorted(c.sql);
            // The untouched tree is checked too: if it already differs from SQLite, the evaluator
            // or the data is at fault rather than the pass-down.
            EXPECT_EQ(expected, m_evaluator.SortedRows(m_prepared));
            EXPECT_EQ(expected, m_evaluator.SortedRows(m_optimized.Get())) << Shape();
        }
    }

    SqliteOracle m_oracle;
    AETreeEvaluator m_evaluator;
};

// In the first case the store's a > 1 leaves (2, y), (3, x) and (2, NULL), and the selection still
// in the tree reduces them to (3, x).
TEST_F(AEPassdownRowsTest, FiltersAndProjections)
{
    CheckRows({
        {"SELECT a, b FROM t WHERE a > 1 AND b = 'x'", {"project"}, {"t.a GT 1"}, "result t[t.a GT 1]"},
        {"SELECT a, b FROM t WHERE a > 1 AND b = 'x'",
         {},
         {"t.a GT 1", "t.b EQ x"},
         "result t[t.a GT 1][t.b EQ x]"},
        {"SELECT b, c FROM t WHERE a IS NULL OR a > 2",
         {"project"},
         {"(t.a IS NULL OR t.a GT 2)"},
         "-> project("},
        {"SELECT b FROM t WHERE NOT (a = 1 AND b = 'x')", {}, {"NOT (t.a EQ 1 AND t.b EQ x)"}, "-> yes"},
        {"SELECT DISTINCT b FROM t WHERE a >= 2", {"project", "distinct"}, {"t.a GE 2"}, "-> distinct("},
        // A filter over a filtered result keeps the first conditions.
        {"SELECT x.a FROM (SELECT a FROM t WHERE a > 1) x WHERE x.a < 3",
         {"project"},
         {"t.a GT 1", "x.a LT 3"},
         "[x.a LT 3]"},
    });
}

// The equality on a matches five pairs: one for 1 and four for 2. A left join adds t's rows 3 and
// NULL, making seven. With u.d = 'q' in the condition it gives five rows, three of them unmatched;
// applying that part as a filter after the join would leave two, which is why an outer join's
// condition cannot be split.
TEST_F(AEPassdownRowsTest, Joins)
{
    CheckRows({
        {"SELECT t.a, u.d FROM t JOIN u ON t.a = u.a AND t.b = 'y'", {}, {"t.a EQ u.a"}, "[t.a EQ u.a]"},
        {"SELECT t.a, u.d FROM t JOIN u ON t.a = u.a WHERE u.d <> 'r'",
         {"project"},
         {"t.a EQ u.a"},
         "[t.a EQ u.a]"},
        {"SELECT t.a, t.b, u.d FROM t LEFT JOIN u ON t.a = u.a", {}, {"t.a EQ u.a"}, "[t.a EQ u.a]"},
        // Refused whole although a part would be taken: the engine joins.
        {"SELECT t.a, u.d FROM t LEFT JOIN u ON t.a = u.a AND u.d = 'q'", {}, {"t.a EQ u.a"}, "-> no"},
        {"SELECT t.a, u.d FROM t RIGHT JOIN u ON t.a = u.a", {}, {"t.a EQ u.a"}, "[t.a EQ u.a]"},
        {"SELECT t.c, u.d FROM t FULL OUTER JOIN u ON t.a = u.a", {"project"}, {"t.a EQ u.a"}, "-> project("},
    });
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
