/*
 * Checks how CASE, COALESCE and NULLIF become case nodes, which type their branches unite to, and
 * how parameter markers among the branches are typed. Most tests start from a value expression in
 * SQL text, which the fixture's BuildValue parses and builds against table t; a callback then
 * reads metadata from the finished node. The last test assembles parse nodes by hand and calls the
 * builders directly, to reach shapes the tests do not write as SQL. COALESCE and NULLIF have no
 * node of their own: both are expected as searched cases, so one argument can appear twice in the
 * tree.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AECaseExprBuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEWhenClauseListBuilder.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::orvel_wstring;

// Turns the numeric SQL type into its name, so that a mismatch prints as SQL_DOUBLE against
// SQL_INTEGER and not as two numbers.
std::string TypeName(const Support::SqlTypeMetadata* metadata)
{
    return Support::SqlDataTypeUtilities::GetInstance()
        ->GetSqlTypeName(metadata->GetSqlType())
        .ToUtf8String();
}

// The helpers return plain strings so that a type, a parameter list and a build error can all be
// compared in the same way.
class AECaseExprBuilderTest : public AEBuilderTestFixture
{
protected:
    // The SQL type name of a built value and its nullability.
    std::string TypeOf(const std::string& value)
    {
        // Stays empty unless the callback runs, which is how a failed build is recognised below.
        std::string type;
        // The metadata is read inside the callback, while the built node is at hand; what leaves
        // the callback is text, not a pointer into the tree.
        const std::string text = BuildValue(value, "t", AE_CLAUSE_SELECT_LIST, [&](AEValueExpr* built) {
            type = TypeName(built->GetMetadata()) + " nullable " +
                   std::to_string(built->GetColumnMetadata()->m_nullable);
        });
        // Falls back to the text from BuildValue when no type was recorded, so an unexpected error
        // appears in the assertion output and not as an empty string.
        return type.empty() ? text : type;
    }

    // The types of the statement's parameter nodes, in creation order, and
    // how many parameters the statement counts.
    std::string ParametersOf(const std::string& value)
    {
        // Filled from the statement context and not from the built value, since the nodes of
        // interest lie deep inside the case tree.
        std::string types;
        const std::string text = BuildValue(value, "t", AE_CLAUSE_SELECT_LIST, [&](AEValueExpr*) {
            DSIExtDataEngineContext* context = m_engine->GetContext();
            // This list has one entry per parameter node, so a marker that was built twice appears
            // twice.
            for (AEParameter* parameter : context->GetAllParameters())
            {
                types += TypeName(parameter->GetMetadata()) + " ";
            }
            // The input parameters are counted per marker, unlike the nodes above. COALESCE(?, b)
            // therefore gives two type names but "counted 1".
            types += "counted " + std::to_string(context->GetInputParameters().size());
        });
        return types.empty() ? text : types;
    }
};

// The expected trees show the rewriting. COALESCE(a, c) becomes one WHEN per argument, with "not
// null" as the condition and the argument again as the result; NULLIF(a, 0) becomes WHEN a = 0
// THEN NULL ELSE a. A case without ELSE has no node after its clause list.
TEST_F(AECaseExprBuilderTest, CaseFormsBuildIntoCaseNodes)
{
    const struct
    {
        const char* m_value;
        // In the type errors just the result branches are listed. For CASE a WHEN 1 THEN 2 ELSE
        // with a date, the text names SQL_SMALLINT for the 2 and SQL_TYPE_DATE, but not the type
        // of the operand a.
        const char* m_expected;
    } rows[] = {
        {"CASE WHEN a > 0 THEN 'p' END", "AESearchedCase\n"
                                         "    AEValueList\n"
                                         "        AESearchedWhenClause\n"
                                         "            AEComparison: GT\n"
                                         "                AEValueList\n"
                                         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
                                         "                AEValueList\n"
                                         "                    AELiteral: 0; Unsigned Integer Literal\n"
                                         "            AELiteral: p; Character String Literal\n"},
        {"CASE a WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END",
         "AESimpleCase\n"
         "    AEColumn: \"ks\".\"t\".\"a\"\n"
         "    AEValueList\n"
         "        AESimpleWhenClause\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"
         "            AELiteral: a; Character String Literal\n"
         "        AESimpleWhenClause\n"
         "            AELiteral: 2; Unsigned Integer Literal\n"
         "            AELiteral: b; Character String Literal\n"
         "    AELiteral: c; Character String Literal\n"},
        {"COALESCE(a, c)", "AESearchedCase\n"
                           "    AEValueList\n"
                           "        AESearchedWhenClause\n"
                           "            AENot\n"
                           "                AENullPredicate\n"
                           "                    AEValueList\n"
                           "                        AEColumn: \"ks\".\"t\".\"a\"\n"
                           "            AEColumn: \"ks\".\"t\".\"a\"\n"
                           "        AESearchedWhenClause\n"
                           "            AENot\n"
                           "                AENullPredicate\n"
                           "                    AEValueList\n"
                           "                        AEColumn: \"ks\".\"t\".\"c\"\n"
                           "            AEColumn: \"ks\".\"t\".\"c\"\n"},
        {"COALESCE(?, a)", "AESearchedCase\n"
                           "    AEValueList\n"
                           "        AESearchedWhenClause\n"
                           "            AENot\n"
                           "                AENullPredicate\n"
                           "                    AEValueList\n"
                           "                        AEParameter\n"
                           "            AEParameter\n"
                           "        AESearchedWhenClause\n"
                           "            AENot\n"
                           "                AENullPredicate\n"
                           "                    AEValueList\n"
                           "                        AEColumn: \"ks\".\"t\".\"a\"\n"
                           "            AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"CASE WHEN a > 0 THEN ? ELSE c END", "AESearchedCase\n"
                                              "    AEValueList\n"
                                              "        AESearchedWhenClause\n"
                                              "            AEComparison: GT\n"
                                              "                AEValueList\n"
                                              "                    AEColumn: \"ks\".\"t\".\"a\"\n"
                                              "                AEValueList\n"
                                              "                    AELiteral: 0; Unsigned Integer Literal\n"
                                              "            AEParameter\n"
                                              "    AEColumn: \"ks\".\"t\".\"c\"\n"},
        {"NULLIF(a, 0)", "AESearchedCase\n"
                         "    AEValueList\n"
                         "        AESearchedWhenClause\n"
                         "            AEComparison: EQ\n"
                         "                AEValueList\n"
                         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
                         "                AEValueList\n"
                         "                    AELiteral: 0; Unsigned Integer Literal\n"
                         "            AENull\n"
                         "    AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"COALESCE(SUM(a), 0)", "AESearchedCase\n"
                                "    AEValueList\n"
                                "        AESearchedWhenClause\n"
                                "            AENot\n"
                                "                AENullPredicate\n"
                                "                    AEValueList\n"
                                "                        AEAggrFunction: SUM ALL\n"
                                "                            AEColumn: \"ks\".\"t\".\"a\"\n"
                                "            AEAggrFunction: SUM ALL\n"
                                "                AEColumn: \"ks\".\"t\".\"a\"\n"
                                "        AESearchedWhenClause\n"
                                "            AENot\n"
                                "                AENullPredicate\n"
                                "                    AEValueList\n"
                                "                        AELiteral: 0; Unsigned Integer Literal\n"
                                "            AELiteral: 0; Unsigned Integer Literal\n"},
        // Errors of the branches pass through; branches that do not unite
        // are named with the types combined so far.
        {"COALESCE(a, zz)", "error: ColumnNotFound [zz]"},
        {"CASE WHEN zz > 0 THEN 1 END", "error: ColumnNotFound [zz]"},
        {"CASE WHEN a > 0 THEN 1 ELSE {d '2020-01-02'} END",
         "error: IncompatibleCaseResultTypes [(SQL_SMALLINT, SQL_TYPE_DATE)]"},
        {"CASE a WHEN 1 THEN 2 ELSE {d '2020-01-02'} END",
         "error: IncompatibleCaseResultTypes [(SQL_SMALLINT, SQL_TYPE_DATE)]"},
        {"COALESCE(a, c, {d '2020-01-02'})",
         "error: IncompatibleCaseResultTypes [(SQL_INTEGER, SQL_DOUBLE, SQL_TYPE_DATE)]"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, BuildValue(row.m_value)) << row.m_value;
    }
}

// The result type must hold whichever branch is taken: COALESCE(a, c) over an integer and a double
// column gives SQL_DOUBLE. NULLIF(a, c) over the same columns stays SQL_INTEGER, because c is
// compared and never returned.
TEST_F(AECaseExprBuilderTest, ResultTypesUniteTheBranches)
{
    const struct
    {
        const char* m_value;
        // The format is that of TypeOf: the type name, the word nullable, then the nullability
        // number. An untyped NULL branch leaves the type to its neighbour, and COALESCE(?, ?),
        // where no branch has a type to offer, settles on SQL_INTEGER.
        const char* m_expected;
    } rows[] = {
        {"COALESCE(a, c)", "SQL_DOUBLE nullable 1"},
        // NULLIF has the type of its first argument.
        {"NULLIF(a, c)", "SQL_INTEGER nullable 1"},
        {"NULLIF(b, 'x')", "SQL_VARCHAR nullable 1"},
        {"CASE a WHEN 1 THEN NULL ELSE b END", "SQL_VARCHAR nullable 1"},
        // A parameter branch takes the type of the other branches.
        {"COALESCE(?, b)", "SQL_VARCHAR nullable 1"},
        {"CASE WHEN a > 0 THEN ? ELSE c END", "SQL_DOUBLE nullable 1"},
        {"CASE WHEN a > 0 THEN c ELSE ? END", "SQL_DOUBLE nullable 1"},
        {"COALESCE(?, ?)", "SQL_INTEGER nullable 1"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_expected, TypeOf(row.m_value)) << row.m_value;
    }
}

TEST_F(AECaseExprBuilderTest, AParameterBuiltTwiceIsOneParameterOfOneType)
{
    // COALESCE tests and returns each argument; NULLIF compares and returns
    // its first: both nodes of a marker read one bound value. Beside a
    // number column a value is any number, which that column's type unites
    // with.
    EXPECT_EQ("SQL_VARCHAR SQL_VARCHAR counted 1", ParametersOf("COALESCE(?, b)"));
    // The marker becomes SQL_DECIMAL beside the double column c, not SQL_DOUBLE, so a parameter's
    // own type can differ from the type of the whole expression.
    EXPECT_EQ("SQL_DECIMAL SQL_DECIMAL counted 1", ParametersOf("COALESCE(c, ?)"));
    // The marker is built once for the comparison and once for the ELSE result, and both nodes
    // take their type from b.
    EXPECT_EQ("SQL_VARCHAR SQL_VARCHAR counted 1", ParametersOf("NULLIF(?, b)"));
    // Two markers, each tested and returned, make four nodes but two values to bind.
    EXPECT_EQ("SQL_INTEGER SQL_INTEGER SQL_INTEGER SQL_INTEGER counted 2", ParametersOf("COALESCE(?, ?)"));
}

// Starts from one valid tree and breaks a single part at a time, so that each refusal can be
// traced to that part.
TEST_F(AECaseExprBuilderTest, MalformedTreesAreRefused)
{
    // The builders are used without BuildValue here, so the context has to exist before a scope is
    // opened on the engine.
    m_engine->CreateContext();
    AEQueryScope scope(m_engine.Get());
    // This one literal is reused as comparison operand, THEN result, simple WHEN value and wrong
    // ELSE. The nodes are locals declared before the parents that point at them, so a child
    // outlives its parents.
    PSLiteralParseNode one(orvel_wstring(u"1"), PS_LT_USINT);
    PSNonTerminalParseNode row(PS_NT_ROW_VALUE_LIST);
    row.AddChild(&one);
    // A comparison takes two row value lists, not two bare values; the same row on both sides
    // gives 1 > 1.
    PSNonTerminalParseNode condition(PS_NT_GREATER_THAN_OP);
    condition.AddChild(&row);
    condition.AddChild(&row);
    PSNonTerminalParseNode searchedClause(PS_NT_SEARCHED_WHEN_CLAUSE);
    searchedClause.AddChild(&condition);
    searchedClause.AddChild(&one);
    // Well formed as a clause, but of the kind that belongs to CASE with an operand.
    PSNonTerminalParseNode simpleClause(PS_NT_SIMPLE_WHEN_CLAUSE);
    simpleClause.AddChild(&one);
    simpleClause.AddChild(&one);
    // Has a condition but no THEN result.
    PSNonTerminalParseNode shortClause(PS_NT_SEARCHED_WHEN_CLAUSE);
    shortClause.AddChild(&condition);
    PSNonTerminalParseNode goodList(PS_NT_SEARCHED_WHEN_CLAUSE_LIST);
    goodList.AddChild(&searchedClause);
    // The valid clause comes first on purpose: the list is refused for its second child, so
    // checking the first one alone would not be enough.
    PSNonTerminalParseNode mixedList(PS_NT_SEARCHED_WHEN_CLAUSE_LIST);
    mixedList.AddChild(&searchedClause);
    mixedList.AddChild(&simpleClause);
    PSNonTerminalParseNode shortList(PS_NT_SEARCHED_WHEN_CLAUSE_LIST);
    shortList.AddChild(&shortClause);
    // A value list is a known node kind, but an ELSE takes a single value or the null node.
    PSNonTerminalParseNode wrongElse(PS_NT_VALUE_LIST);
    wrongElse.AddChild(&one);

    // Wraps the two parts into a searched case with the WHEN list as child 0 and the ELSE as child
    // 1. A new builder is made per call, so a build that threw leaves nothing behind for the next.
    const auto build = [&](PSParseNode* whenList, PSParseNode* elseClause) {
        PSNonTerminalParseNode searchedCase(PS_NT_SEARCHED_CASE);
        searchedCase.AddChild(whenList);
        searchedCase.AddChild(elseClause);
        AECaseExprBuilder builder(&scope);
        builder.Build(&searchedCase);
    };
    // A missing ELSE is a null parse node in the second position, not a missing child.
    PSNullParseNode noElse;
    // The control case: if this tree did not build, the exceptions expected below would prove
    // nothing about the part that was changed.
    EXPECT_NO_THROW(build(&goodList, &noElse));
    EXPECT_THROW(build(&mixedList, &noElse), SEInvalidParseTreeException);
    EXPECT_THROW(build(&shortList, &noElse), SEInvalidParseTreeException);
    EXPECT_THROW(build(&goodList, &wrongElse), SEInvalidParseTreeException);
    // A WHEN list where a CASE is expected, and the reverse.
    AECaseExprBuilder caseBuilder(&scope);
    // The same list was accepted as the child of a case above, so it is refused here for its
    // position alone.
    EXPECT_THROW(caseBuilder.Build(&goodList), SEInvalidParseTreeException);
    AEWhenClauseListBuilder listBuilder(&scope);
    // A single clause is not accepted in place of a list of one.
    EXPECT_THROW(listBuilder.Build(&searchedClause), SEInvalidParseTreeException);
    // A literal is a different class of parse node, so the list builder must also cope with a node
    // that is no nonterminal.
    EXPECT_THROW(listBuilder.Build(&one), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
