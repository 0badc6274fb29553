#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

const std::vector<std::vector<const char*>> s_uRows = {{"1", "one"}, {"3", "three"}, {nullptr, "nil"}, {"12", "x"}};

} // namespace

class ETComparisonMaterializerTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        m_engine->m_tables[1].m_rows = s_uRows;
        m_oracle.Execute("DELETE FROM u");
        for (const std::vector<const char*>& row : s_uRows)
        {
            m_oracle.Execute("INSERT INTO u VALUES (" + std::string((nullptr == row[0]) ? "NULL" : row[0]) + ", '" +
                             row[1] + "')");
        }
    }
};

// A sub-query that a data store took whole leaves its table in the
// predicate's place (as a store's projection passdown does): the predicate
// reads that table once per execution, not once per outer row.
TEST_F(ETComparisonMaterializerTest, PassedDownSubQueryTablesAreReadOnce)
{
    const std::pair<const char*, const char*> queries[] = {
        {"SELECT t.a FROM t WHERE t.a IN (SELECT a FROM u)", nullptr},
        {"SELECT t.a FROM t WHERE t.a NOT IN (SELECT a FROM u)", nullptr},
        {"SELECT t.a FROM t WHERE t.a > ANY (SELECT a FROM u)", "SELECT t.a FROM t WHERE t.a > (SELECT MIN(a) FROM u)"},
    };
    for (const auto& query : queries)
    {
        const char* sql = query.first;
        Prepare(sql);
        std::vector<AENode*> subQueries = FindNodes(m_statement, AE_NT_SUBQUERY);
        ASSERT_EQ(1u, subQueries.size()) << sql;
        AESubQuery* subQuery = subQueries[0]->GetAsRelationalExpr()->GetAsSubQuery();
        AERelationalExpr* project = subQuery->GetOperand();
        Support::AutoPtr<AERelationalExpr> table = project->GetAsProject()->TakeOperand();
        AETable* u = table->GetAsTable();
        Support::AutoPtr<AERelationalExpr> old = AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(table));
        m_context->SetCurrentStatement(nullptr);
        Support::AutoPtr<ETStatement> statement = m_materializer->MaterializeStatement(m_statement);
        Rows rows = ReadRows(statement.Get());
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(m_oracle.QuerySorted((nullptr == query.second) ? sql : query.second), rows) << sql;
        TestTable* source = dynamic_cast<TestTable*>(u->GetTable().Get());
        ASSERT_NE(nullptr, source) << sql;
        EXPECT_GE(1, source->m_resetCount) << sql;
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
