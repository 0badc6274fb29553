#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSParseResult.h"
#include "SQLEngine/Parser/PSParser.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

class AERelationalExprBuilderTest : public AEBuilderTestFixture
{
protected:
    AutoPtr<PSParseResult> Parse(const char16_t* sql)
    {
        m_engine->CreateContext();
        return PSParser::ParseStatement(m_connection.Get(), orvel_wstring(sql), false);
    }
};

// A set operation built here marks no scope, the root's included: a derived
// table or sub-query is built in the scope that holds it, and only the
// statement's own set operation takes the root's ORDER BY and TOP (the
// statement builder marks it).
TEST_F(AERelationalExprBuilderTest, SetOperationsMarkNoScope)
{
    AutoPtr<PSParseResult> parsed = Parse(u"SELECT a FROM t UNION SELECT a FROM u");
    AEQueryScope root(m_engine.Get());
    AEQueryScope child(&root);
    {
        AERelationalExprBuilder builder(&child, true);
        EXPECT_NO_THROW(builder.Build(parsed->GetRoot()));
    }
    EXPECT_FALSE(child.IsTopLevelSetOperation());
    AERelationalExprBuilder builder(&root, true);
    EXPECT_NO_THROW(builder.Build(parsed->GetRoot()));
    EXPECT_FALSE(root.IsTopLevelSetOperation());
    EXPECT_THROW(AERelationalExprBuilder(nullptr, true), SEInvalidArgumentException);
}

TEST_F(AERelationalExprBuilderTest, QueriesReportOuterReferences)
{
    AutoPtr<PSParseResult> parsed = Parse(u"SELECT a FROM t");
    AEQueryScope outer(m_engine.Get());
    AERelationalExprBuilder from(&outer, false);
    AutoPtr<AERelationalExpr> table = from.Build(parsed->GetRoot());
    outer.SetCurrentClause(AE_CLAUSE_WHERE);

    for (const auto& row : {std::make_pair(u"SELECT d FROM u WHERE u.a = t.a", true),
                            std::make_pair(u"SELECT d FROM u WHERE u.a = 1", false)})
    {
        AutoPtr<PSParseResult> inner = Parse(row.first);
        AERelationalExprBuilder builder(&outer, true);
        AutoPtr<AERelationalExpr> query = builder.Build(inner->GetRoot());
        EXPECT_EQ(row.second, builder.HasOuterReference());
        // The new scope was the child's: the outer scope keeps no flag.
        EXPECT_FALSE(outer.HasOuterReference());
    }
    // Without a new scope the query is built in the scope given.
    AutoPtr<PSParseResult> same = Parse(u"SELECT 1");
    AERelationalExprBuilder builder(&outer, false);
    builder.Build(same->GetRoot());
    EXPECT_EQ(orvel_wstring(u"EXPR_2"), outer.GenerateColumnName());
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
