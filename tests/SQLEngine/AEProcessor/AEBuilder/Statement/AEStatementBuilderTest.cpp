/*
 * Checks the entry point that turns a parsed SQL statement into an AE tree, by comparing rendered
 * trees and error texts with expected strings. The first test goes from SQL text through the
 * fixture's Build, the second hands hand-made parse nodes to BuildAEStatement, and the third goes
 * through the engine's Prepare and inspects the executor it returns. The statement context on the
 * engine links the steps: the builder registers parameters there, and the last test reads them
 * back.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEStatementBuilder.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

class AEStatementBuilderTest : public AEBuilderTestFixture
{};

// One row per route is enough here, because the aim is to show which builder took the statement.
// The refusals serve as fingerprints: a read-only error can come from the data-modification route,
// a DDL error from the DDL route.
TEST_F(AEStatementBuilderTest, StatementsGoToTheBuilderOfTheirKind)
{
    const struct
    {
        const char* m_sql;
        // Holds either the full tree log, four spaces per level, or one line starting with "error:
        // ", so successes and refusals share one comparison.
        const char* m_expected;
    } rows[] = {
        // A query without ORDER BY: AEQuery directly over the expression.
        {"SELECT a FROM t", "AEQuery\n"
                            "    AEProject\n"
                            "        AETable: ks.t\n"
                            "        AEValueList\n"
                            "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT 1", "AEQuery\n"
                     "    AEProject\n"
                     "        AEDummyTable\n"
                     "        AEValueList\n"
                     "            AERename: EXPR_1\n"
                     "                AELiteral: 1; Unsigned Integer Literal\n"},
        {"SELECT TOP 2 a FROM t", "AEQuery\n"
                                  "    AETop\n"
                                  "        AEProject\n"
                                  "            AETable: ks.t\n"
                                  "            AEValueList\n"
                                  "                AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"SELECT DISTINCT a FROM t LIMIT 3", "AEQuery\n"
                                             "    AETop\n"
                                             "        AEDistinct\n"
                                             "            AEProject\n"
                                             "                AETable: ks.t\n"
                                             "                AEValueList\n"
                                             "                    AEColumn: \"ks\".\"t\".\"a\"\n"},
        // Refused statement kinds.
        {"GRANT SELECT ON t TO PUBLIC", "error: FeatureNotSupported [GRANT]"},
        {"ALTER TABLE t ADD w int", "error: FeatureNotSupported [ALTER TABLE]"},
        {"SELECT (SELECT a FROM t ORDER BY a) FROM u", "error: OrderByInSubQueryWithoutTop"},
        // The data-modification builder (the rig's data source is read-only).
        {"DELETE FROM t", "error: InvalidOpDriverReadOnly [DELETE]"},
        // The DDL builder (the rig's data source supports no DDL).
        {"DROP TABLE t", "error: DropTableNotSupported"},
        // The procedure builder (the rig's data store has no procedures).
        {"{call p(1)}", "error: StoredProcedureNotFound [p]"},
    };
    // The SQL text is streamed into the failure message, since the rows share one assertion line.
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
    }
}

TEST_F(AEStatementBuilderTest, MalformedTreesAndArgumentsAreRefused)
{
    // These calls bypass Build and Prepare, so the test creates the statement context itself
    // before it calls the builder.
    m_engine->CreateContext();
    // A statement type without a builder.
    PSNonTerminalParseNode valueList(PS_NT_VALUE_LIST);
    EXPECT_THROW(BuildAEStatement(&valueList, m_engine.Get()), SEInvalidParseTreeException);
    PSNonTerminalParseNode sorted(PS_NT_SORTED_SELECT_STATEMENT);
    EXPECT_THROW(BuildAEStatement(&sorted, m_engine.Get()), SEInvalidParseTreeException);
    // A statement ORDER BY without its two children.
    PSNonTerminalParseNode topLevel(PS_NT_TOP_LEVEL_SELECT_STATEMENT);
    EXPECT_THROW(BuildAEStatement(&topLevel, m_engine.Get()), SEInvalidParseTreeException);
    // Null arguments raise a different exception type from malformed trees.
    EXPECT_THROW(BuildAEStatement(nullptr, m_engine.Get()), SEInvalidArgumentException);
    // This node raised the parse tree exception above when an engine was given, so the argument
    // exception here shows that the engine is checked before the node's type.
    EXPECT_THROW(BuildAEStatement(&valueList, nullptr), SEInvalidArgumentException);
}

TEST_F(AEStatementBuilderTest, PrepareBuildsTheStatementTree)
{
    // The three markers are numbered by position in the text: 1 in the select list, 2 after "b =",
    // 3 after "c >".
    AutoPtr<DSI::IQueryExecutor> executor =
        m_engine->Prepare(orvel_wstring(u"SELECT a, ? FROM t WHERE b = ? AND c > ?"));
    // A borrowed pointer into the object that executor owns, so executor must stay in scope for
    // the rest of the test. The cast gives null for another executor class, and the assertion then
    // stops the test before the pointer is used.
    DSIExtQueryExecutor* prepared = dynamic_cast<DSIExtQueryExecutor*>(executor.Get());
    ASSERT_NE(nullptr, prepared);
    // ASSERT rather than EXPECT, because the next line reads statement 0.
    ASSERT_EQ(1u, prepared->GetStatements()->GetCount());
    EXPECT_EQ(AE_NT_QUERY, prepared->GetStatements()->GetStatement(0)->GetNodeType());
    // Every marker is registered once, in the order the builder meets it:
    // WHERE is built before the select list.
    const std::vector<AEParameter*>& parameters = m_engine->GetContext()->GetAllParameters();
    // The size is asserted first because the lines below index elements 0 to 2.
    ASSERT_EQ(3u, parameters.size());
    EXPECT_EQ(3u, prepared->GetNumParams());
    // The vector follows build order while the number follows text order: the WHERE markers 2 and
    // 3 come first and the select list's marker 1 comes last. Code that binds values must go by
    // the number, not by the index.
    EXPECT_EQ(2, parameters[0]->GetParameterNumber());
    EXPECT_EQ(3, parameters[1]->GetParameterNumber());
    EXPECT_EQ(1, parameters[2]->GetParameterNumber());
    // Name errors leave Prepare as engine errors.
    EXPECT_THROW(m_engine->Prepare(orvel_wstring(u"SELECT zz FROM t")), SESqlErrorException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
