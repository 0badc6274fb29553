/*
 * Drives the SQL parser with statement texts and compares the trees, errors, positions and limits
 * that come out. The table tests run rows of SQL through helpers that parse under default limits
 * and turn the tree, or the error key, into a string, so a row is a complete example of the
 * grammar. Tests on a node's own values step down to it by child index, which relies on absent
 * clauses keeping their place as null nodes. The limits tests instead parse through a live
 * connection, whose properties they change between statements and which the fixture releases
 * before its environment.
 */
#include "SQLEngine/Parser/PSParser.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalMaps.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParserLimits.h"
#include "SQLEngine/Parser/PSValueListParseNode.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestSettings.h"
#include "tests/SQLEngine/Parser/PSParserTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ParserTest {

using Support::orvel_wstring;

namespace {

// A row of input and expected text, held as bare pointers. String literals last for the whole run,
// but a row that points into a std::string needs that string to outlive the table. Comparing
// m_expected with a std::string result compares the contents, not the addresses.
struct Case
{
    const char* m_sql;
    const char* m_expected;
};

// Parses with the default limits; the caller owns the result.
Support::AutoPtr<PSParseResult> Parse(const std::string& sql)
{
    // Run for each parse and not once per suite, so a test works alone or in another order;
    // repeated calls therefore have to be acceptable.
    PSNonTerminalMaps::Initialize();
    // The limits and the parser are locals that are gone once the function returns, so the result
    // handed back has to stand without them. The parser gets a pointer to the limits, which is why
    // they are declared first and destroyed last.
    PSParserLimits limits(nullptr, false);
    PSParser parser(&limits, orvel_wstring::FromUtf8(sql));
    // A refused statement leaves by exception, so a caller that receives a result can go straight
    // to its root. Callers that want a refusal as text catch ErrorException themselves.
    return parser.Parse();
}

// The log text of the first select item's expression of "SELECT <text>".
std::string ExpressionText(const std::string& expression)
{
    // Refusals become text as well, so a table can expect them in the same column as trees: the
    // expression 1.2.3 gives "error: ParsingFailure". The message parameters are dropped here, and
    // exceptions of types other than ErrorException pass through to the test.
    try
    {
        // The result is kept in a local until TreeText has run, since the nodes reached through
        // GetRoot live as long as it does.
        Support::AutoPtr<PSParseResult> result = Parse("SELECT " + expression);
        // Child 2 of the select statement is the select list, after the places for DISTINCT and
        // the limit. Its first item is a derived column, whose child 0 is the expression and whose
        // child 1 is the alias. A bare star does not fit this path, as it enters the list as a
        // column reference with no derived column around it.
        return TreeText(result->GetRoot()->GetChild(2)->GetChild(0)->GetChild(0));
    }
    catch (const Support::ErrorException& e)
    {
        return "error: " + e.GetMessageKey().ToUtf8String();
    }
}

// The log text of the condition of "SELECT a FROM t WHERE <text>".
std::string ConditionText(const std::string& condition)
{
    // Errors are turned into text the same way as in ExpressionText, with the key alone and no
    // parameters, so a condition that is refused shows up as a mismatch in its row.
    try
    {
        Support::AutoPtr<PSParseResult> result = Parse("SELECT a FROM t WHERE " + condition);
        // Child 4 is the WHERE clause, after the places for DISTINCT, the limit, the select list
        // and the table list; its child 0 is the condition. The path holds as the statement has no
        // ORDER BY, which would wrap the select statement in a further node and move the clause
        // one level down.
        return TreeText(result->GetRoot()->GetChild(4)->GetChild(0));
    }
    catch (const Support::ErrorException& e)
    {
        return "error: " + e.GetMessageKey().ToUtf8String();
    }
}

// The twelve leading blanks place the table name at depth 3, under a table reference in the table
// list of an outermost select. At another depth the text would not match, which is why the rows
// for DELETE or UPDATE spell the same subtree out with their own indent. The two null nodes are
// the places of the catalog and the schema, in that order.
const char* const TABLE_T = "            PS_NT_TABLE_NAME\n"
                            "                PS_NT_SCHEMA_NAME\n"
                            "                    PS_DT_NULL\n"
                            "                    PS_DT_NULL\n"
                            "                PS_DT_IDENTIFIER: t\n";

} // namespace

// Parts left out of a statement still take their place as PS_DT_NULL, so a child index means the
// same in short and long statements. SELECT 1 shows it: the select statement has seven children,
// and six of them are null because nothing but the select list was written. Code that reaches
// clauses by index depends on this.
TEST(PSParserTest, StatementsBuildTheirTrees)
{
    // Three rows share this tree and differ in the case of their keywords and in their comments,
    // which shows that neither reaches the tree. The rows keep c_str() pointers into the string,
    // so it is built before the table and must stay unchanged while the table is in use.
    const std::string selectAFromT = std::string("PS_NT_SELECT_STATEMENT\n"
                                                 "    PS_DT_NULL\n"
                                                 "    PS_DT_NULL\n"
                                                 "    PS_NT_SELECT_LIST\n"
                                                 "        PS_NT_DERIVED_COLUMN\n"
                                                 "            PS_NT_COLUMN_REFERENCE\n"
                                                 "                PS_DT_NULL\n"
                                                 "                PS_DT_NULL\n"
                                                 "                PS_DT_NULL\n"
                                                 "                PS_DT_IDENTIFIER: a\n"
                                                 "            PS_DT_NULL\n"
                                                 "    PS_NT_TABLE_REFERENCE_LIST\n"
                                                 "        PS_NT_TABLE_REFERENCE\n") +
                                     TABLE_T +
                                     "            PS_DT_NULL\n"
                                     "            PS_DT_NULL\n"
                                     "    PS_DT_NULL\n"
                                     "    PS_DT_NULL\n"
                                     "    PS_DT_NULL\n";
    // Empty argument places in {call p(,)} become two parameters numbered 65535, {call p()} gives
    // a parameter list without children, and a call without parentheses has a null node in place
    // of the list. In {? = call s.p(1, ?)} the return marker is number 1 and the argument marker
    // number 2. The name c..t fills the catalog and leaves the schema null. A comment opened by ##
    // ends with its line, and a block comment still open at the end of the text is accepted.
    const Case cases[] = {
        {"SELECT 1", "PS_NT_SELECT_STATEMENT\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_NT_SELECT_LIST\n"
                     "        PS_NT_DERIVED_COLUMN\n            PS_DT_LITERAL: 1\n            PS_DT_NULL\n"
                     "    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"},
        {"select a from t", selectAFromT.c_str()},
        {"SeLeCt a /* comment */ FROM t -- trailing", selectAFromT.c_str()},
        {"SELECT a ## comment\nFROM t /* unfinished comment", selectAFromT.c_str()},
        {"VALUES (1, 2), (3, 4)",
         "PS_NT_TABLE_VALUE_LIST\n"
         "    PS_NT_ROW_VALUE_LIST\n        PS_DT_LITERAL: 1\n        PS_DT_LITERAL: 2\n"
         "    PS_NT_ROW_VALUE_LIST\n        PS_DT_LITERAL: 3\n        PS_DT_LITERAL: 4\n"},
        {"DELETE FROM t WHERE k = 1",
         "PS_NT_DELETE_STATEMENT_SEARCHED\n"
         "    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n        PS_DT_IDENTIFIER: t\n"
         "    PS_NT_WHERE_CLAUSE\n        PS_NT_EQUALS_OP\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_NT_COLUMN_REFERENCE\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n"
         "                    PS_DT_NULL\n                    PS_DT_IDENTIFIER: k\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_DT_LITERAL: 1\n"},
        {"UPDATE c..t SET a = DEFAULT", "PS_NT_UPDATE_STATEMENT_SEARCHED\n"
                                        "    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
                                        "            PS_DT_IDENTIFIER: c\n            PS_DT_NULL\n"
                                        "        PS_DT_IDENTIFIER: t\n"
                                        "    PS_NT_SET_CLAUSE_LIST\n        PS_NT_EQUALS_OP\n"
                                        "            PS_DT_IDENTIFIER: a\n            PS_DT_FLAG: DEFAULT\n"
                                        "    PS_DT_NULL\n"},
        {"INSERT INTO t DEFAULT VALUES",
         "PS_NT_INSERT_STATEMENT\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n"
         "        PS_DT_IDENTIFIER: t\n    PS_DT_FLAG: DEFAULT\n"},
        {"{call p(,)}",
         "PS_NT_PROCEDURE_CALL\n    PS_DT_NULL\n    PS_NT_PROCEDURE\n        PS_NT_PROCEDURE_NAME\n"
         "            PS_NT_SCHEMA_NAME\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: p\n        PS_NT_PARAMETER_LIST\n"
         "            PS_DT_PARAMETER: 65535\n            PS_DT_PARAMETER: 65535\n"},
        {"{call p()}",
         "PS_NT_PROCEDURE_CALL\n    PS_DT_NULL\n    PS_NT_PROCEDURE\n        PS_NT_PROCEDURE_NAME\n"
         "            PS_NT_SCHEMA_NAME\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: p\n        PS_NT_PARAMETER_LIST\n"},
        {"--(*vendor(Microsoft),product(ODBC) call p*)--",
         "PS_NT_PROCEDURE_CALL\n    PS_DT_NULL\n    PS_NT_PROCEDURE\n        PS_NT_PROCEDURE_NAME\n"
         "            PS_NT_SCHEMA_NAME\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: p\n        PS_DT_NULL\n"},
        {"{? = call s.p(1, ?)}", "PS_NT_PROCEDURE_CALL\n    PS_DT_PARAMETER: 1\n    PS_NT_PROCEDURE\n"
                                 "        PS_NT_PROCEDURE_NAME\n            PS_NT_SCHEMA_NAME\n"
                                 "                PS_DT_NULL\n                PS_DT_IDENTIFIER: s\n"
                                 "            PS_DT_IDENTIFIER: p\n        PS_NT_PARAMETER_LIST\n"
                                 "            PS_DT_LITERAL: 1\n            PS_DT_PARAMETER: 2\n"},
        {"DROP VIEW v CASCADE",
         "PS_NT_DROP_VIEW_STATEMENT\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n        PS_DT_IDENTIFIER: v\n"
         "    PS_DT_FLAG: PS_FLAG_CASCADE\n"},
        // The drop behavior may be left out, so that the statement is refused by
        // name rather than as a syntax error.
        {"DROP VIEW v",
         "PS_NT_DROP_VIEW_STATEMENT\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n        PS_DT_IDENTIFIER: v\n"
         "    PS_DT_NULL\n"},
        {"REVOKE SELECT ON t FROM bob",
         "PS_NT_REVOKE_STATEMENT\n    PS_NT_ACTION_LIST\n        PS_DT_FLAG: SELECT\n    PS_NT_TABLE_NAME\n"
         "        PS_NT_SCHEMA_NAME\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "        PS_DT_IDENTIFIER: t\n    PS_NT_GRANTEE_LIST\n        PS_NT_GRANTEE\n"
         "            PS_DT_IDENTIFIER: bob\n    PS_DT_NULL\n"},
        {"CREATE TABLE t (a int NOT NULL, b decimal(10, 2), c INTERVAL DAY(3) TO SECOND(2), PRIMARY KEY (a))",
         "PS_NT_CREATE_TABLE_STATEMENT\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n        PS_DT_IDENTIFIER: t\n"
         "    PS_NT_COLUMN_DEFINITION_LIST\n        PS_NT_COLUMN_DEFINITION\n            PS_DT_IDENTIFIER: "
         "a\n"
         "            PS_NT_DATA_TYPE\n                PS_DT_IDENTIFIER: int\n                PS_DT_NULL\n"
         "            PS_NT_COLUMN_CONSTRAINT_DEFINITION\n                PS_DT_FLAG: NOT NULL\n"
         "        PS_NT_COLUMN_DEFINITION\n            PS_DT_IDENTIFIER: b\n            PS_NT_DATA_TYPE\n"
         "                PS_DT_IDENTIFIER: decimal\n                PS_NT_DATA_TYPE_ATTRIBUTE_LIST\n"
         "                    PS_DT_LITERAL: 10\n                    PS_DT_LITERAL: 2\n"
         "            PS_DT_NULL\n        PS_NT_COLUMN_DEFINITION\n            PS_DT_IDENTIFIER: c\n"
         "            PS_NT_DATA_TYPE\n                PS_DT_INTERVAL_DATATYPE: INTERVAL DAY(3) TO "
         "SECOND(2); \n"
         "                PS_DT_NULL\n            PS_DT_NULL\n    PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST\n"
         "        PS_NT_TABLE_CONSTRAINT_DEFINITION\n            PS_DT_FLAG: PRIMARY KEY\n"
         "            PS_NT_COLUMN_NAME_LIST\n                PS_DT_IDENTIFIER: a\n"},
        // The one type named in two words, as its first.
        {"CREATE TABLE t (a Double Precision)",
         "PS_NT_CREATE_TABLE_STATEMENT\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n        PS_DT_IDENTIFIER: t\n"
         "    PS_NT_COLUMN_DEFINITION_LIST\n        PS_NT_COLUMN_DEFINITION\n            PS_DT_IDENTIFIER: a\n"
         "            PS_NT_DATA_TYPE\n                PS_DT_IDENTIFIER: Double\n                PS_DT_NULL\n"
         "            PS_DT_NULL\n    PS_DT_NULL\n"},
        {"CREATE UNIQUE btree INDEX i ON t (a DESC)",
         "PS_NT_CREATE_INDEX_STATEMENT\n    PS_DT_FLAG: UNIQUE\n    PS_DT_IDENTIFIER: btree\n"
         "    PS_DT_IDENTIFIER: i\n    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n        PS_DT_IDENTIFIER: t\n"
         "    PS_NT_ORDER_COLUMN_LIST\n        PS_NT_ORDER_COLUMN\n            PS_DT_IDENTIFIER: a\n"
         "            PS_DT_FLAG: DESC\n"},
        {"GRANT SELECT, INSERT (a) ON TABLE t TO PUBLIC WITH GRANT OPTION",
         "PS_NT_GRANT_STATEMENT\n    PS_NT_ACTION_LIST\n        PS_DT_FLAG: SELECT\n"
         "        PS_NT_INSERT_ACTION\n            PS_NT_COLUMN_NAME_LIST\n                PS_DT_IDENTIFIER: "
         "a\n"
         "    PS_NT_TABLE_NAME\n        PS_NT_SCHEMA_NAME\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n        PS_DT_IDENTIFIER: t\n    PS_NT_GRANTEE_LIST\n"
         "        PS_DT_FLAG: PS_FLAG_PUBLIC\n"},
        {"REVOKE GRANT OPTION FOR ALL PRIVILEGES ON t FROM bob RESTRICT",
         "PS_NT_REVOKE_STATEMENT\n    PS_DT_FLAG: PS_FLAG_ALL_PRIVILEGES\n    PS_NT_TABLE_NAME\n"
         "        PS_NT_SCHEMA_NAME\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "        PS_DT_IDENTIFIER: t\n    PS_NT_GRANTEE_LIST\n        PS_NT_GRANTEE\n"
         "            PS_DT_IDENTIFIER: bob\n    PS_DT_FLAG: PS_FLAG_RESTRICT\n"},
        {"SET SCHEMA -1", "PS_NT_SET_SCHEMA\n    PS_NT_UNARY_MINUS_SIGN\n        PS_DT_LITERAL: 1\n"},
    };
    // The check inside is an EXPECT, so a row that does not match is reported and the rows after
    // it still run.
    for (const Case& row : cases)
    {
        // ParseText gives a refusal back as text, so a row that no longer parses shows its error
        // beside the expected tree. The SQL is streamed into the message because the trees of
        // several rows look alike.
        EXPECT_EQ(row.m_expected, ParseText(row.m_sql)) << row.m_sql;
    }
}

// TOP and LIMIT become the select limit; set operations and joins group as
// the language says. The trees are written compactly (ShapeText).
TEST(PSParserTest, QueriesBuildTheirTrees)
{
    // The first two rows expect the same tree, as LIMIT 5 and TOP 5 fill the same limit place. A
    // limit belongs to the select it is written in: when the second half of a UNION ends with
    // LIMIT 5, the second select holds it and the first has a null there. ORDER BY wraps the
    // select, as a top-level statement on the outside and as a sorted one in a derived table.
    // Joins group to the left, so t1 CROSS JOIN t2 JOIN t3 is an inner join over the cross join.
    const Case cases[] = {
        {"SELECT a FROM t ORDER BY a LIMIT 5",
         "PS_NT_TOP_LEVEL_SELECT_STATEMENT[PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_NT_SELECT_LIMIT["
         "PS_DT_LITERAL: 5,PS_DT_NULL],PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],"
         "PS_NT_ORDER_BY[PS_NT_SORT_SPECIFICATION_LIST[PS_NT_SORT_SPECIFICATION["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],"
         "PS_DT_NULL]]]]"},
        {"SELECT TOP 5 a FROM t ORDER BY a",
         "PS_NT_TOP_LEVEL_SELECT_STATEMENT[PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_NT_SELECT_LIMIT["
         "PS_DT_LITERAL: 5,PS_DT_NULL],PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],"
         "PS_NT_ORDER_BY[PS_NT_SORT_SPECIFICATION_LIST[PS_NT_SORT_SPECIFICATION["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],"
         "PS_DT_NULL]]]]"},
        {"SELECT DISTINCT a FROM t LIMIT ?",
         "PS_NT_SELECT_STATEMENT[PS_DT_FLAG: DISTINCT,PS_NT_SELECT_LIMIT[PS_DT_PARAMETER: 1,"
         "PS_DT_NULL],PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT a FROM t UNION SELECT b FROM u LIMIT 5",
         "PS_NT_UNION[PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],PS_NT_SELECT_STATEMENT["
         "PS_DT_NULL,PS_NT_SELECT_LIMIT[PS_DT_LITERAL: 5,PS_DT_NULL],PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: b],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: u],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]]"},
        {"SELECT a FROM t LIMIT 3 UNION ALL SELECT b FROM u",
         "PS_NT_UNION_ALL[PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_NT_SELECT_LIMIT[PS_DT_LITERAL: 3,"
         "PS_DT_NULL],PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],"
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: b],"
         "PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME["
         "PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: u],PS_DT_NULL,"
         "PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]]"},
        {"SELECT a FROM t EXCEPT ALL (SELECT b FROM u LIMIT 2)",
         "PS_NT_EXCEPT_ALL[PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],PS_NT_SELECT_STATEMENT["
         "PS_DT_NULL,PS_NT_SELECT_LIMIT[PS_DT_LITERAL: 2,PS_DT_NULL],PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: b],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: u],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]]"},
        {"SELECT * FROM (SELECT a FROM t ORDER BY a LIMIT 2) x",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_FLAG: *]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_SORTED_SELECT_STATEMENT[PS_NT_SELECT_STATEMENT["
         "PS_DT_NULL,PS_NT_SELECT_LIMIT[PS_DT_LITERAL: 2,PS_DT_NULL],PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL],PS_NT_ORDER_BY["
         "PS_NT_SORT_SPECIFICATION_LIST[PS_NT_SORT_SPECIFICATION[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]]]],PS_DT_IDENTIFIER: x,"
         "PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT * FROM t1 CROSS JOIN t2 JOIN t3 ON p = 1",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_FLAG: *]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_INNER_JOIN[PS_NT_CROSS_JOIN[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME["
         "PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t1],PS_DT_NULL,"
         "PS_DT_NULL],PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,"
         "PS_DT_NULL],PS_DT_IDENTIFIER: t2],PS_DT_NULL,PS_DT_NULL]],PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t3],"
         "PS_DT_NULL,PS_DT_NULL],PS_NT_EQUALS_OP[PS_NT_ROW_VALUE_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: p]],PS_NT_ROW_VALUE_LIST["
         "PS_DT_LITERAL: 1]]]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT * FROM t1 LEFT JOIN t2 ON p = 1, {oj t3 RIGHT OUTER JOIN t4 ON q = 1}",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_FLAG: *]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_LEFT_OUTER_JOIN[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME["
         "PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t1],PS_DT_NULL,PS_DT_NULL],PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t2],"
         "PS_DT_NULL,PS_DT_NULL],PS_NT_EQUALS_OP[PS_NT_ROW_VALUE_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: p]],PS_NT_ROW_VALUE_LIST["
         "PS_DT_LITERAL: 1]]],PS_NT_OUTER_JOIN_VT[PS_NT_OUTER_JOIN[PS_NT_TABLE_REFERENCE["
         "PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t3],"
         "PS_DT_NULL,PS_DT_NULL],PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME["
         "PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t4],PS_DT_NULL,PS_DT_NULL],PS_NT_EQUALS_OP["
         "PS_NT_ROW_VALUE_LIST[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: q]],PS_NT_ROW_VALUE_LIST[PS_DT_LITERAL: 1]]]]],PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT * FROM --(*vendor(Microsoft),product(ODBC) OJ t1 FULL JOIN t2 ON p = 1*)--",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_FLAG: *]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_OUTER_JOIN_VT[PS_NT_FULL_OUTER_JOIN[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME["
         "PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t1],PS_DT_NULL,"
         "PS_DT_NULL],PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,"
         "PS_DT_NULL],PS_DT_IDENTIFIER: t2],PS_DT_NULL,PS_DT_NULL],PS_NT_EQUALS_OP["
         "PS_NT_ROW_VALUE_LIST[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: p]],PS_NT_ROW_VALUE_LIST[PS_DT_LITERAL: 1]]]]],PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT a FROM t x (c1, c2)",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],"
         "PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME["
         "PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t],PS_DT_IDENTIFIER: x,"
         "PS_NT_COLUMN_NAME_LIST[PS_DT_IDENTIFIER: c1,PS_DT_IDENTIFIER: c2]]],PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT c.s.t.*, s.t.*, t.* FROM c..t",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_COLUMN_REFERENCE["
         "PS_DT_IDENTIFIER: c,PS_DT_IDENTIFIER: s,PS_DT_IDENTIFIER: t,PS_DT_FLAG: *],"
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_IDENTIFIER: s,PS_DT_IDENTIFIER: t,"
         "PS_DT_FLAG: *],PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: t,"
         "PS_DT_FLAG: *]],PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME["
         "PS_NT_SCHEMA_NAME[PS_DT_IDENTIFIER: c,PS_DT_NULL],PS_DT_IDENTIFIER: t],"
         "PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT date, count, year, user, t.user FROM t",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: date],"
         "PS_DT_NULL],PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_IDENTIFIER: count],PS_DT_NULL],PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: year],PS_DT_NULL],PS_NT_DERIVED_COLUMN["
         "PS_DT_FLAG: USER,PS_DT_NULL],PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: t,PS_DT_IDENTIFIER: user],PS_DT_NULL]],"
         "PS_NT_TABLE_REFERENCE_LIST[PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME["
         "PS_DT_NULL,PS_DT_NULL],PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_NULL]"},
        {"SELECT a AS x, b y FROM t GROUP BY a, b HAVING COUNT(*) > 1",
         "PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN["
         "PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],"
         "PS_DT_IDENTIFIER: x],PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: b],PS_DT_IDENTIFIER: y]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_NT_GROUP_BY["
         "PS_NT_GROUPBY_EXPRESSION_LIST[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_NULL,PS_DT_IDENTIFIER: b]]],PS_NT_HAVING[PS_NT_GREATER_THAN_OP[PS_NT_ROW_VALUE_LIST["
         "PS_NT_COUNT[PS_DT_IDENTIFIER: *]],PS_NT_ROW_VALUE_LIST[PS_DT_LITERAL: 1]]]]"},
        {"INSERT INTO t (SELECT a FROM u)",
         "PS_NT_INSERT_STATEMENT[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_NT_INSERT_LIST[PS_DT_NULL,PS_NT_SELECT_STATEMENT["
         "PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST[PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: a],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: u],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]]]"},
        {"INSERT INTO t (a, b) SELECT a, b FROM u",
         "PS_NT_INSERT_STATEMENT[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_NT_INSERT_LIST[PS_NT_COLUMN_NAME_LIST[PS_DT_IDENTIFIER: a,"
         "PS_DT_IDENTIFIER: b],PS_NT_SELECT_STATEMENT[PS_DT_NULL,PS_DT_NULL,PS_NT_SELECT_LIST["
         "PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE[PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,"
         "PS_DT_IDENTIFIER: a],PS_DT_NULL],PS_NT_DERIVED_COLUMN[PS_NT_COLUMN_REFERENCE["
         "PS_DT_NULL,PS_DT_NULL,PS_DT_NULL,PS_DT_IDENTIFIER: b],PS_DT_NULL]],PS_NT_TABLE_REFERENCE_LIST["
         "PS_NT_TABLE_REFERENCE[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: u],PS_DT_NULL,PS_DT_NULL]],PS_DT_NULL,PS_DT_NULL,PS_DT_NULL]]]"},
        {"INSERT INTO t VALUES (DEFAULT, 1)",
         "PS_NT_INSERT_STATEMENT[PS_NT_TABLE_NAME[PS_NT_SCHEMA_NAME[PS_DT_NULL,PS_DT_NULL],"
         "PS_DT_IDENTIFIER: t],PS_NT_INSERT_LIST[PS_DT_NULL,PS_NT_TABLE_VALUE_LIST["
         "PS_NT_ROW_VALUE_LIST[PS_DT_FLAG: DEFAULT,PS_DT_LITERAL: 1]]]]"},
    };
    // Some rows turn on how a word is read. The names date, count and year are plain columns when
    // no parenthesis follows, a bare user becomes a flag, and t.user is a column again because of
    // its qualifier. The star is a flag in a select list but an identifier inside COUNT(*). For
    // INSERT, a select in parentheses goes into the tree without a node for them, and a missing
    // column list is a null node before the source of the rows.
    for (const Case& row : cases)
    {
        // Unlike ParseText, Parse throws on a refused statement, which ends this test at that row
        // and leaves the later rows unrun. The result is held in a local for the same reason as in
        // ExpressionText.
        Support::AutoPtr<PSParseResult> result = Parse(row.m_sql);
        // The compact form writes children in square brackets with commas between them, so its
        // expected strings carry no line breaks or indentation that would change with depth.
        EXPECT_EQ(row.m_expected, ShapeText(result->GetRoot())) << row.m_sql;
    }
}

// The rows hold just an expression, and the expected text starts at its own node without indent,
// since ExpressionText has already stepped past the select statement. Several rows show a word
// changing its role with what follows: NULL alone is a literal and USER alone a flag, while
// NULL(x) and USER() are scalar functions. LEFT, otherwise a join keyword, is also read as a
// function when arguments follow.
TEST(PSParserTest, ExpressionsBuildTheirTrees)
{
    // Grouping shows in the nesting: 1 - 2 - 3 is (1 - 2) - 3, the product in 1 + 2 * 3 sits
    // beneath the sum, and division binds tighter than concatenation. Two minus signs over a
    // literal cancel, a single one stays as a node, and a plus before a column leaves no node.
    // Inside string quotes, double quotes, brackets or backquotes a doubled closing character
    // stands for one, so [a]]b] names a]b, whereas opening brackets inside double quotes stay as
    // written.
    const Case cases[] = {
        {"1 - 2 - 3", "PS_NT_BINARY_MINUS_SIGN\n    PS_NT_BINARY_MINUS_SIGN\n        PS_DT_LITERAL: 1\n"
                      "        PS_DT_LITERAL: 2\n    PS_DT_LITERAL: 3\n"},
        {"1 + 2 * 3", "PS_NT_BINARY_PLUS_SIGN\n    PS_DT_LITERAL: 1\n    PS_NT_MULTIPLICATION_SIGN\n"
                      "        PS_DT_LITERAL: 2\n        PS_DT_LITERAL: 3\n"},
        {"- - 5", "PS_DT_LITERAL: 5\n"},
        {"-5", "PS_NT_UNARY_MINUS_SIGN\n    PS_DT_LITERAL: 5\n"},
        {"+a",
         "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_IDENTIFIER: a\n"},
        {"'a' || 'b' / c",
         "PS_NT_CONCAT_SIGN\n    PS_DT_LITERAL: 'a'\n    PS_NT_DIVISION_SIGN\n        PS_DT_LITERAL: 'b'\n"
         "        PS_NT_COLUMN_REFERENCE\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_IDENTIFIER: c\n"},
        {"'it''s'", "PS_DT_LITERAL: 'it's'\n"},
        {"''", "PS_DT_LITERAL: ''\n"},
        // Binary literals in SQLGetTypeInfo's form and SQL-92's, held as 0x
        // and upper-case digits.
        {"0x0a1B", "PS_DT_LITERAL: 0x0A1B\n"},
        {"X'0a1B'", "PS_DT_LITERAL: 0x0A1B\n"},
        {"x''", "PS_DT_LITERAL: 0x\n"},
        {"0X", "PS_DT_LITERAL: 0x\n"},
        {"0x01||X'02'", "PS_NT_CONCAT_SIGN\n    PS_DT_LITERAL: 0x01\n    PS_DT_LITERAL: 0x02\n"},
        {"'\xC3\xA9''\xF0\x9F\x98\x80'''", "PS_DT_LITERAL: '\xC3\xA9'\xF0\x9F\x98\x80''\n"},
        {"\"a\"\"b\"", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                       "    PS_DT_IDENTIFIER: a\"b\n"},
        {"[a]]b]", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                   "    PS_DT_IDENTIFIER: a]b\n"},
        {"`a``b`", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                   "    PS_DT_IDENTIFIER: a`b\n"},
        {"\"\"",
         "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_IDENTIFIER: \n"},
        {"[]",
         "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_IDENTIFIER: \n"},
        {"\"a[[b\"", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                     "    PS_DT_IDENTIFIER: a[[b\n"},
        {"9223372036854775807", "PS_DT_LITERAL: 9223372036854775807\n"},
        {"9223372036854775808", "PS_DT_LITERAL: 9223372036854775808\n"},
        {"12345678901234567890", "PS_DT_LITERAL: 12345678901234567890\n"},
        {"1e5", "PS_DT_LITERAL: 1e5\n"},
        {"1.e5", "PS_DT_LITERAL: 1.e5\n"},
        {".5e5", "PS_DT_LITERAL: .5e5\n"},
        {"1E+5", "PS_DT_LITERAL: 1E+5\n"},
        {"5.e-5", "PS_DT_LITERAL: 5.e-5\n"},
        {"1.2.3", "error: ParsingFailure"},
        {"SQLX", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                 "    PS_DT_IDENTIFIER: SQLX\n"},
        {"\"sql_id\"", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                       "    PS_DT_IDENTIFIER: sql_id\n"},
        {"\xC3\xA9t\xC3\xA9", "PS_NT_COLUMN_REFERENCE\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"
                              "    PS_DT_IDENTIFIER: \xC3\xA9t\xC3\xA9\n"},
        {"NULL", "PS_DT_LITERAL: NULL\n"},
        {"NULL(x)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: NULL\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: x\n"},
        {"USER", "PS_DT_FLAG: USER\n"},
        {"USER()", "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: USER\n"
                   "        PS_DT_NULL\n"},
        {"SUM(DISTINCT a)",
         "PS_NT_SUM\n    PS_DT_FLAG: DISTINCT\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n"},
        {"SUM(a)", "PS_NT_SUM\n    PS_DT_NULL\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n"
                   "        PS_DT_NULL\n        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n"},
        {"COUNT(*)", "PS_NT_COUNT\n    PS_DT_IDENTIFIER: *\n"},
        {"myagg(DISTINCT a)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_CUSTOM_AGGR\n        PS_DT_SCALARORAGGRFN: myagg\n"
         "        PS_DT_FLAG: DISTINCT\n        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_IDENTIFIER: a\n"},
        {"YEAR(d)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: YEAR\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: d\n"},
        {"EXTRACT(year FROM d)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: EXTRACT\n"
         "        PS_NT_PARAMETER_LIST\n            PS_DT_LITERAL: year\n            PS_NT_COLUMN_REFERENCE\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_IDENTIFIER: d\n"},
        {"{fn CONVERT(a, sql_integer)}",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: CONVERT\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_LITERAL: SQL_INTEGER\n            PS_DT_NULL\n"},
        {"{fn UCASE(a, 1)}",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: UCASE\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_LITERAL: 1\n"},
        {"CAST(a AS SQL_VARCHAR(10))",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: CAST\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_LITERAL: SQL_VARCHAR\n            PS_DT_LITERAL: 10\n"},
        {"CAST(a AS varchar(10))",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: CAST\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_IDENTIFIER: varchar\n            PS_DT_LITERAL: 10\n"},
        // A precision and a scale follow the type as two list entries.
        {"CAST(a AS decimal(10, 2))",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: CAST\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_IDENTIFIER: decimal\n            PS_DT_LITERAL: 10\n            PS_DT_LITERAL: "
         "2\n"},
        {"{fn CONVERT(a, SQL_NUMERIC(5,1))}",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: CONVERT\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_LITERAL: SQL_NUMERIC\n            PS_DT_LITERAL: 5\n            PS_DT_LITERAL: "
         "1\n"},
        {"TIMESTAMPADD(SQL_TSI_DAY, 1, d)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: TIMESTAMPADD\n"
         "        PS_NT_PARAMETER_LIST\n            PS_DT_LITERAL: SQL_TSI_DAY\n"
         "            PS_DT_LITERAL: 1\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: d\n"},
        {"TIMESTAMPDIFF(sql_tsi_week, a, b)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: TIMESTAMPDIFF\n"
         "        PS_NT_PARAMETER_LIST\n            PS_DT_LITERAL: sql_tsi_week\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n            "
         "PS_NT_COLUMN_REFERENCE\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_IDENTIFIER: b\n"},
        {"LEFT(a, 1)",
         "PS_NT_SCALAR_OR_AGGR_FN\n    PS_NT_FUNC\n        PS_DT_SCALARORAGGRFN: LEFT\n"
         "        PS_NT_PARAMETER_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n"
         "            PS_DT_LITERAL: 1\n"},
        {"{d '2001-01-01'}", "PS_NT_DATE_LITERAL_STR\n    PS_DT_LITERAL: '2001-01-01'\n"},
        {"{TS '2001-01-01 10:00:00'}", "PS_NT_TIMESTAMP_LITERAL\n    PS_DT_LITERAL: '2001-01-01 10:00:00'\n"},
        {"{guid 'x'}", "PS_NT_GUID_LITERAL\n    PS_DT_LITERAL: 'x'\n"},
        {"--(*vendor(Microsoft),product(ODBC) t '10:00:00'*)--",
         "PS_NT_TIME_LITERAL\n    PS_DT_LITERAL: '10:00:00'\n"},
        {"DATE '2001-01-01'", "PS_NT_DATE_LITERAL_STR\n    PS_DT_LITERAL: '2001-01-01'\n"},
        {"TIMESTAMP '2001-01-01 10:00:00'",
         "PS_NT_TIMESTAMP_LITERAL\n    PS_DT_LITERAL: '2001-01-01 10:00:00'\n"},
        {"CASE a WHEN 1 THEN 'x' ELSE 'y' END",
         "PS_NT_SIMPLE_CASE\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n    PS_NT_SIMPLE_WHEN_CLAUSE_LIST\n"
         "        PS_NT_SIMPLE_WHEN_CLAUSE\n            PS_DT_LITERAL: 1\n            PS_DT_LITERAL: 'x'\n"
         "    PS_NT_ELSE_CLAUSE\n        PS_DT_LITERAL: 'y'\n"},
        {"CASE WHEN a = 1 THEN 'x' END",
         "PS_NT_SEARCHED_CASE\n    PS_NT_SEARCHED_WHEN_CLAUSE_LIST\n        PS_NT_SEARCHED_WHEN_CLAUSE\n"
         "            PS_NT_EQUALS_OP\n                PS_NT_ROW_VALUE_LIST\n                    "
         "PS_NT_COLUMN_REFERENCE\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                        PS_DT_NULL\n                        PS_DT_IDENTIFIER: a\n"
         "                PS_NT_ROW_VALUE_LIST\n                    PS_DT_LITERAL: 1\n"
         "            PS_DT_LITERAL: 'x'\n    PS_DT_NULL\n"},
        {"COALESCE(a, b, c)",
         "PS_NT_COALESCE\n    PS_NT_COALESCE_LIST\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: b\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: c\n"},
        {"NULLIF(a, b)",
         "PS_NT_NULLIF\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: a\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: b\n"},
        {"(SELECT MAX(b) FROM u)",
         "PS_NT_SELECT_STATEMENT\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_NT_SELECT_LIST\n"
         "        PS_NT_DERIVED_COLUMN\n            PS_NT_MAX\n                PS_DT_NULL\n"
         "                PS_NT_COLUMN_REFERENCE\n                    PS_DT_NULL\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    "
         "PS_DT_IDENTIFIER: b\n"
         "            PS_DT_NULL\n    PS_NT_TABLE_REFERENCE_LIST\n        PS_NT_TABLE_REFERENCE\n"
         "            PS_NT_TABLE_NAME\n                PS_NT_SCHEMA_NAME\n                    PS_DT_NULL\n"
         "                    PS_DT_NULL\n                PS_DT_IDENTIFIER: u\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n    PS_DT_NULL\n"},
        {"?", "PS_DT_PARAMETER: 1\n"},
    };
    // Numbers keep the text they were written with: 9223372036854775808, one past the largest
    // signed 64-bit value, comes back digit for digit, and so does 1.e5. Type names in CONVERT
    // come back in upper case, sql_integer as SQL_INTEGER, while sql_tsi_week keeps its letters.
    // CONVERT without a length has a null node as its third list entry; a length takes that place,
    // and a precision with a scale takes two.
    for (const Case& row : cases)
    {
        // One refused row, 1.2.3, stands among the trees. It needs no code of its own here,
        // because ExpressionText yields its error key as the text to compare.
        EXPECT_EQ(row.m_expected, ExpressionText(row.m_sql)) << row.m_sql;
    }
}

// Predicates that have a negated form carry a flag child for it: IS for the plain form and NOT for
// the negated one, so BETWEEN and NOT BETWEEN give trees of the same shape. A NOT written in front
// of a whole predicate is something else and becomes a PS_NT_NOT node above it. A reader of the
// tree has to look in both places to know whether a predicate is negated.
TEST(PSParserTest, ConditionsBuildTheirTrees)
{
    // NOT binds tighter than AND, and AND tighter than OR. The first AND after BETWEEN belongs to
    // it, so a BETWEEN 1 AND 2 AND b = 1 is an AND over the BETWEEN and the comparison. Both sides
    // of a comparison are row value lists even for one value, which gives a = 1 and (a, b) = (1,
    // 2) one shape and lets the parentheses in a = (1) vanish. LIKE takes its operands bare. Five
    // terms joined by OR give four nested OR nodes, the first two terms deepest.
    const Case cases[] = {
        {"a = 1 OR b = 2 AND c = 3",
         "PS_NT_OR\n    PS_NT_EQUALS_OP\n        PS_NT_ROW_VALUE_LIST\n            PS_NT_COLUMN_REFERENCE\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_IDENTIFIER: a\n        PS_NT_ROW_VALUE_LIST\n            PS_DT_LITERAL: 1\n"
         "    PS_NT_AND\n        PS_NT_EQUALS_OP\n            PS_NT_ROW_VALUE_LIST\n"
         "                PS_NT_COLUMN_REFERENCE\n                    PS_DT_NULL\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    "
         "PS_DT_IDENTIFIER: b\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_DT_LITERAL: 2\n        PS_NT_EQUALS_OP\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_NT_COLUMN_REFERENCE\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    PS_DT_NULL\n"
         "                    PS_DT_IDENTIFIER: c\n            PS_NT_ROW_VALUE_LIST\n"
         "                PS_DT_LITERAL: 3\n"},
        {"NOT a = 1 AND b = 2",
         "PS_NT_AND\n    PS_NT_NOT\n        PS_NT_EQUALS_OP\n            PS_NT_ROW_VALUE_LIST\n"
         "                PS_NT_COLUMN_REFERENCE\n                    PS_DT_NULL\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    "
         "PS_DT_IDENTIFIER: a\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_DT_LITERAL: 1\n    PS_NT_EQUALS_OP\n"
         "        PS_NT_ROW_VALUE_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_IDENTIFIER: b\n"
         "        PS_NT_ROW_VALUE_LIST\n            PS_DT_LITERAL: 2\n"},
        {"(a, b) = (1, 2)",
         "PS_NT_EQUALS_OP\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: a\n        PS_NT_COLUMN_REFERENCE\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_IDENTIFIER: b\n"
         "    PS_NT_ROW_VALUE_LIST\n        PS_DT_LITERAL: 1\n        PS_DT_LITERAL: 2\n"},
        {"a = (1)", "PS_NT_EQUALS_OP\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
                    "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
                    "            PS_DT_IDENTIFIER: a\n    PS_NT_ROW_VALUE_LIST\n        PS_DT_LITERAL: 1\n"},
        {"a BETWEEN 1 AND 2 AND b = 1",
         "PS_NT_AND\n    PS_NT_BETWEEN\n        PS_NT_ROW_VALUE_LIST\n            PS_NT_COLUMN_REFERENCE\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_IDENTIFIER: a\n        PS_DT_FLAG: IS\n        PS_NT_AND\n"
         "            PS_NT_ROW_VALUE_LIST\n                PS_DT_LITERAL: 1\n            "
         "PS_NT_ROW_VALUE_LIST\n"
         "                PS_DT_LITERAL: 2\n    PS_NT_EQUALS_OP\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: b\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_DT_LITERAL: 1\n"},
        {"a NOT BETWEEN 1 AND 2",
         "PS_NT_BETWEEN\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: NOT\n    PS_NT_AND\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_DT_LITERAL: 1\n        PS_NT_ROW_VALUE_LIST\n            PS_DT_LITERAL: 2\n"},
        {"a NOT IN (1, 2)",
         "PS_NT_IN\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_IDENTIFIER: a\n"
         "    PS_DT_FLAG: NOT\n    PS_NT_VALUE_LIST\n        PS_DT_LITERAL: 1\n        PS_DT_LITERAL: 2\n"},
        {"a IN (SELECT b FROM u)",
         "PS_NT_IN\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_IDENTIFIER: a\n"
         "    PS_DT_FLAG: IS\n    PS_NT_SELECT_STATEMENT\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_NT_SELECT_LIST\n            PS_NT_DERIVED_COLUMN\n                "
         "PS_NT_COLUMN_REFERENCE\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    PS_DT_NULL\n"
         "                    PS_DT_IDENTIFIER: b\n                PS_DT_NULL\n        "
         "PS_NT_TABLE_REFERENCE_LIST\n"
         "            PS_NT_TABLE_REFERENCE\n                PS_NT_TABLE_NAME\n                    "
         "PS_NT_SCHEMA_NAME\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                    PS_DT_IDENTIFIER: u\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_NULL\n        PS_DT_NULL\n"},
        {"a NOT LIKE 'x%' ESCAPE '\\'",
         "PS_NT_LIKE\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: NOT\n"
         "    PS_DT_LITERAL: 'x%'\n    PS_DT_LITERAL: '\\'\n"},
        {"a NOT\r\n LIKE 'x'",
         "PS_NT_LIKE\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: NOT\n"
         "    PS_DT_LITERAL: 'x'\n    PS_DT_NULL\n"},
        {"a LIKE 'x'",
         "PS_NT_LIKE\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: IS\n    PS_DT_LITERAL: 'x'\n"
         "    PS_DT_NULL\n"},
        {"a IS NOT NULL", "PS_NT_NULL\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
                          "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
                          "            PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: NOT\n"},
        {"a IS NULL", "PS_NT_NULL\n    PS_NT_ROW_VALUE_LIST\n        PS_NT_COLUMN_REFERENCE\n"
                      "            PS_DT_NULL\n            PS_DT_NULL\n            PS_DT_NULL\n"
                      "            PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: IS\n"},
        {"a = ANY (SELECT b FROM u)",
         "PS_NT_QUANTIFIED_COMPARISON_PREDICATE\n    PS_NT_EQUALS_OP\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n        PS_NT_SELECT_STATEMENT\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_NT_SELECT_LIST\n"
         "                PS_NT_DERIVED_COLUMN\n                    PS_NT_COLUMN_REFERENCE\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                        PS_DT_NULL\n                        PS_DT_IDENTIFIER: b\n"
         "                    PS_DT_NULL\n            PS_NT_TABLE_REFERENCE_LIST\n"
         "                PS_NT_TABLE_REFERENCE\n                    PS_NT_TABLE_NAME\n"
         "                        PS_NT_SCHEMA_NAME\n                            PS_DT_NULL\n"
         "                            PS_DT_NULL\n                        PS_DT_IDENTIFIER: u\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n    PS_DT_FLAG: ANY\n"},
        {"a <> ALL (SELECT b FROM u)",
         "PS_NT_QUANTIFIED_COMPARISON_PREDICATE\n    PS_NT_NOT_EQUALS_OP\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n        PS_NT_SELECT_STATEMENT\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n            PS_NT_SELECT_LIST\n"
         "                PS_NT_DERIVED_COLUMN\n                    PS_NT_COLUMN_REFERENCE\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                        PS_DT_NULL\n                        PS_DT_IDENTIFIER: b\n"
         "                    PS_DT_NULL\n            PS_NT_TABLE_REFERENCE_LIST\n"
         "                PS_NT_TABLE_REFERENCE\n                    PS_NT_TABLE_NAME\n"
         "                        PS_NT_SCHEMA_NAME\n                            PS_DT_NULL\n"
         "                            PS_DT_NULL\n                        PS_DT_IDENTIFIER: u\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n            PS_DT_NULL\n"
         "            PS_DT_NULL\n            PS_DT_NULL\n    PS_DT_FLAG: ALL\n"},
        {"EXISTS (SELECT * FROM u)",
         "PS_NT_EXISTS\n    PS_NT_SELECT_STATEMENT\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_NT_SELECT_LIST\n            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_NULL\n                PS_DT_FLAG: *\n"
         "        PS_NT_TABLE_REFERENCE_LIST\n            PS_NT_TABLE_REFERENCE\n"
         "                PS_NT_TABLE_NAME\n                    PS_NT_SCHEMA_NAME\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                    PS_DT_IDENTIFIER: u\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_NULL\n        PS_DT_NULL\n"},
        {"--(*vendor(Microsoft),product(ODBC) pred a, AND, b*)--",
         "PS_NT_VS_PRED_LIST\n    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_NULL\n        PS_DT_IDENTIFIER: a\n    PS_DT_FLAG: AND\n"
         "    PS_NT_COLUMN_REFERENCE\n        PS_DT_NULL\n        PS_DT_NULL\n        PS_DT_NULL\n"
         "        PS_DT_IDENTIFIER: b\n"},
        {"a <= 1 OR a >= 2 OR a < 3 OR a > 4 OR a != 5",
         "PS_NT_OR\n    PS_NT_OR\n        PS_NT_OR\n            PS_NT_OR\n                "
         "PS_NT_LESS_THAN_OR_EQUALS_OP\n"
         "                    PS_NT_ROW_VALUE_LIST\n                        PS_NT_COLUMN_REFERENCE\n"
         "                            PS_DT_NULL\n                            PS_DT_NULL\n"
         "                            PS_DT_NULL\n                            PS_DT_IDENTIFIER: a\n"
         "                    PS_NT_ROW_VALUE_LIST\n                        PS_DT_LITERAL: 1\n"
         "                PS_NT_GREATER_THAN_OR_EQUALS_OP\n                    PS_NT_ROW_VALUE_LIST\n"
         "                        PS_NT_COLUMN_REFERENCE\n                            PS_DT_NULL\n"
         "                            PS_DT_NULL\n                            PS_DT_NULL\n"
         "                            PS_DT_IDENTIFIER: a\n                    PS_NT_ROW_VALUE_LIST\n"
         "                        PS_DT_LITERAL: 2\n            PS_NT_LESS_THAN_OP\n"
         "                PS_NT_ROW_VALUE_LIST\n                    PS_NT_COLUMN_REFERENCE\n"
         "                        PS_DT_NULL\n                        PS_DT_NULL\n"
         "                        PS_DT_NULL\n                        PS_DT_IDENTIFIER: a\n"
         "                PS_NT_ROW_VALUE_LIST\n                    PS_DT_LITERAL: 3\n"
         "        PS_NT_GREATER_THAN_OP\n            PS_NT_ROW_VALUE_LIST\n                "
         "PS_NT_COLUMN_REFERENCE\n"
         "                    PS_DT_NULL\n                    PS_DT_NULL\n                    PS_DT_NULL\n"
         "                    PS_DT_IDENTIFIER: a\n            PS_NT_ROW_VALUE_LIST\n"
         "                PS_DT_LITERAL: 4\n    PS_NT_NOT_EQUALS_OP\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_NT_COLUMN_REFERENCE\n                PS_DT_NULL\n                PS_DT_NULL\n"
         "                PS_DT_NULL\n                PS_DT_IDENTIFIER: a\n        PS_NT_ROW_VALUE_LIST\n"
         "            PS_DT_LITERAL: 5\n"},
    };
    // A subquery stands where a list or value would otherwise be: as the third child of IN, or as
    // the right side of the comparison in a = ANY (...). The quantified forms put that comparison
    // under a node of their own, with ANY or ALL in a flag beside it. The signs != and <> lead to
    // the same node type, and NOT may be parted from LIKE by a line break.
    for (const Case& row : cases)
    {
        // ConditionText removes the select statement and the WHERE clause around the condition, so
        // the outermost operator of the row stands at the start of the expected text.
        EXPECT_EQ(row.m_expected, ConditionText(row.m_sql)) << row.m_sql;
    }
}

// Refused statements: the key and parameters, for "ParsingFailure" the
// message and the text marked just after the token where parsing stopped.
TEST(PSParserTest, RefusedStatementsReportTheirError)
{
    // The marker splits the statement at the reported position. SELECT FROM is refused at its
    // second word, so the marker closes the text, while in LIMIT 1.5 it stands after the blank and
    // before the number. Refusals with a key of their own, such as TopAndLimit or
    // InvalidBinaryLiteral, have no marker; the key is followed by its parameters if there are
    // some. Accented letters ahead of the stop show that the statement comes back in UTF-8 with
    // the marker in the right place.
    const Case cases[] = {
        {"SELECT FROM", "error: ParsingFailure | syntax error | SELECT FROM<<< ??? >>>"},
        {"FROM", "error: ParsingFailure | syntax error | FROM<<< ??? >>>"},
        {"", "error: ParsingFailure | syntax error | <<< ??? >>>"},
        {"SELECT /* note */ FROM t",
         "error: ParsingFailure | syntax error | SELECT /* note */ FROM<<< ??? >>> t"},
        {"SELECT TOP 5 a FROM t LIMIT 3", "error: TopAndLimit"},
        {"SELECT TOP 5 PERCENT a FROM t",
         "error: ParsingFailure | syntax error | SELECT TOP 5 PERCENT<<< ??? >>> a FROM t"},
        {"SELECT TOP 3 DISTINCT a FROM t",
         "error: ParsingFailure | syntax error | SELECT TOP 3 DISTINCT<<< ??? >>> a FROM t"},
        {"SELECT TOP 1.5 a FROM t",
         "error: ParsingFailure | syntax error | SELECT TOP <<< ??? >>>1.5 a FROM t"},
        {"SELECT a FROM t LIMIT 1.5",
         "error: ParsingFailure | syntax error | SELECT a FROM t LIMIT <<< ??? >>>1.5"},
        {"SELECT a FROM t LIMIT 'x'",
         "error: ParsingFailure | syntax error | SELECT a FROM t LIMIT <<< ??? >>>'x'"},
        {"SELECT a FROM t LIMIT NULL",
         "error: ParsingFailure | syntax error | SELECT a FROM t LIMIT <<< ??? >>>NULL"},
        {"(SELECT a FROM t UNION SELECT b FROM u) LIMIT 5",
         "error: ParsingFailure | syntax error | (SELECT a FROM t UNION SELECT b FROM u) <<< ??? >>>LIMIT 5"},
        {"SELECT a FROM t UNION (SELECT b FROM u)  LIMIT 5",
         "error: ParsingFailure | syntax error | SELECT a FROM t UNION (SELECT b FROM u)  <<< ??? >>>LIMIT "
         "5"},
        {"SELECT a FROM (SELECT a FROM t)",
         "error: ParsingFailure | syntax error | SELECT a FROM (SELECT a FROM t)<<< ??? >>>"},
        {"SELECT * FROM {xx t1 LEFT JOIN t2 ON a = b}", "error: UknownParsingFailure"},
        {"--(*vendor(Other),product(ODBC) call p*)--", "error: UknownParsingFailure"},
        {"DROP TABLE t CASCADE", "error: ParsingFailure | syntax error | DROP TABLE t CASCADE<<< ??? >>>"},
        {"CREATE TABLE t (a SQL_INTEGER)",
         "error: ParsingFailure | syntax error | CREATE TABLE t (a SQL_INTEGER<<< ??? >>>)"},
        {"CREATE TABLE t (a DOUBLE VALUE)",
         "error: ParsingFailure | syntax error | CREATE TABLE t (a DOUBLE <<< ??? >>>VALUE)"},
        {"CREATE TABLE t (a float precision)",
         "error: ParsingFailure | syntax error | CREATE TABLE t (a float <<< ??? >>>precision)"},
        {"SELECT fn FROM t", "error: ParsingFailure | syntax error | SELECT fn<<< ??? >>> FROM t"},
        {"SELECT percent FROM t", "error: ParsingFailure | syntax error | SELECT percent<<< ??? >>> FROM t"},
        {"SELECT a FROM t WHERE NOT NOT a = 1",
         "error: ParsingFailure | syntax error | SELECT a FROM t WHERE NOT NOT<<< ??? >>> a = 1"},
        {"SELECT a FROM t WHERE a = b = c",
         "error: ParsingFailure | syntax error | SELECT a FROM t WHERE a = b =<<< ??? >>> c"},
        {"SELECT a FROM t WHERE NOT /* x */ LIKE 'a'",
         "error: ParsingFailure | syntax error | SELECT a FROM t WHERE NOT /* x */ LIKE<<< ??? >>> 'a'"},
        {"SELECT a FROM t WHERE a = SOME (SELECT b FROM u)",
         "error: ParsingFailure | syntax error | SELECT a FROM t WHERE a = SOME<<< ??? >>> (SELECT b FROM "
         "u)"},
        {"SELECT COALESCE(a) FROM t",
         "error: ParsingFailure | syntax error | SELECT COALESCE(a)<<< ??? >>> FROM t"},
        {"{fn UCASE(a)}", "error: ParsingFailure | syntax error | {fn<<< ??? >>> UCASE(a)}"},
        {"SELECT {x '1'} FROM t", "error: ParsingFailure | syntax error | SELECT {x <<< ??? >>>'1'} FROM t"},
        {"SELECT INTERVAL '5' DAY(10) FROM t", "error: LeadingPrecisionRangeError"},
        {"SELECT INTERVAL '5' DAY(0) FROM t", "error: LeadingPrecisionRangeError"},
        {"SELECT INTERVAL '5' SECOND(2, 10) FROM t", "error: FractionalPrecisionRangeError"},
        {"CREATE TABLE t (a INTERVAL HOUR(99999999999))", "error: LeadingPrecisionRangeError"},
        {"SELECT sql_id FROM t", "error: InvalidSqlDataTypeSpecified | sql_id"},
        {"SELECT 0x012 FROM t", "error: InvalidBinaryLiteral | 0x012"},
        {"SELECT 0x0G FROM t", "error: InvalidBinaryLiteral | 0x0G"},
        {"SELECT a FROM t WHERE b = X'0102 ' ", "error: InvalidBinaryLiteral | X'0102 '"},
        {"SELECT x'012' FROM t", "error: InvalidBinaryLiteral | x'012'"},
        {"INSERT INTO t VALUES (X'G1')", "error: InvalidBinaryLiteral | X'G1'"},
        {"SELECT SQL_ FROM t", "error: InvalidSqlDataTypeSpecified | SQL_"},
        {"SELECT SQL_TSI_CENTURY FROM t", "error: InvalidSqlDataTypeSpecified | SQL_TSI_CENTURY"},
        {"SELECT a FROM t;", "error: ParsingFailure | syntax error | SELECT a FROM t;<<< ??? >>>"},
        {"SELECT :name FROM t", "error: ParsingFailure | syntax error | SELECT :<<< ??? >>>name FROM t"},
        {"SELECT a FROM t WHERE s = 'abc",
         "error: ParsingFailure | syntax error | SELECT a FROM t WHERE s = '<<< ??? >>>abc"},
        {"SELECT a\\b FROM t", "error: ParsingFailure | syntax error | SELECT a\\<<< ??? >>>b FROM t"},
        {"SELECT \xC3\xA9t\xC3\xA9 FROM",
         "error: ParsingFailure | syntax error | SELECT \xC3\xA9t\xC3\xA9 FROM<<< ??? >>>"},
        {"SELECT 'd\xC3\xA9j\xC3\xA0' FROM t WHERE",
         "error: ParsingFailure | syntax error | SELECT 'd\xC3\xA9j\xC3\xA0' FROM t WHERE<<< ??? >>>"},
    };
    // The rows fix where a clause may stand. LIMIT accepts a whole number or a parameter marker,
    // as the query rows show, and refuses 1.5, a string and NULL. A limit after a parenthesised
    // union or select is refused, a derived table needs a name, and NOT NOT and a = b = c do not
    // parse. DROP TABLE refuses the CASCADE that DROP VIEW takes. A leading interval precision of
    // 0 or 10 is out of range, and 99999999999, too large for 32 bits, gives the same range error.
    for (const Case& row : cases)
    {
        // Unquoted names that start with SQL_ in either case are taken for type names, so sql_id
        // is refused unless it is written in quotes, whereas SQLX lacks the underscore and is an
        // ordinary column. Binary literals need whole bytes and nothing but hexadecimal digits:
        // 0x012 has three digits, 0x0G a wrong one, and in X'0102 ' the blank is at fault. Their
        // error repeats the literal as it was typed, prefix and quotes included.
        EXPECT_EQ(row.m_expected, ParseText(row.m_sql)) << row.m_sql;
    }
}

// A NUL byte is an invalid character wherever it stands: it never ends the
// statement early (the WHERE clause is not dropped) nor cuts a token.
TEST(PSParserTest, NulBytesAreSyntaxErrors)
{
    // Built from a count and a character, because a string literal holding the NUL would convert
    // to an empty std::string and the byte would be lost before the parser saw it.
    const std::string nul(1, '\0');
    // The rows are std::string and not Case, whose plain pointers would end at the NUL and drop
    // the rest of the statement. They put the byte between tokens, inside a string, inside quoted
    // names, inside comments and alone as the whole text.
    const std::string statements[] = {
        "DELETE FROM t" + nul + " WHERE k=1",
        "SELECT 'a" + nul + "b' FROM t",
        "SELECT \"a" + nul + "b\" FROM t",
        "SELECT [a" + nul + "b] FROM t",
        "SELECT a FROM t /* x" + nul + " */",
        "SELECT a FROM t -- x" + nul,
        nul,
    };
    for (const std::string& sql : statements)
    {
        // A search from position 0 backwards can match at the very front only, so a result of 0
        // means that the text starts with this error. The marked statement after it is left out of
        // the check, as it contains the NUL itself.
        EXPECT_EQ(0u, ParseText(sql).rfind("error: ParsingFailure | syntax error", 0)) << ParseText(sql);
    }
}

TEST(PSParserTest, ParameterMarkersAreNumberedInTextOrder)
{
    // The markers are spread over the select list, a comparison and an IN list, so the numbering
    // is checked across clauses and not just within one list.
    Support::AutoPtr<PSParseResult> result = Parse("SELECT ? FROM t WHERE a = ? AND b IN (?, ?)");
    std::vector<uint16_t> numbers;
    // The flat node list is read instead of the tree. The numbers are gathered in the order in
    // which the list holds the nodes, so the expected 1, 2, 3, 4 needs that order to agree with
    // the order in the text.
    for (PSParseNode* node : result->GetNodes())
    {
        // The type is tested before the cast because static_cast does no check at run time; on
        // another kind of node the parameter number would be read from the wrong class.
        if (PS_DT_PARAMETER == node->GetNodeType())
        {
            numbers.push_back(static_cast<PSParameterParseNode*>(node)->GetParameterNumber());
        }
    }
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 4}), numbers);
}

// ODBC counts parameters in a SQLSMALLINT: 32767 markers pass, one more is
// refused instead of wrapping to a negative count.
TEST(PSParserTest, ParameterCountIsBounded)
{
    // The text begins with one marker and is left without its closing parenthesis, so that the two
    // checks below can end it in their own way.
    std::string sql = "SELECT a FROM t WHERE a IN (?";
    // Starting at 1 accounts for the marker already there: the loop adds 32766, which makes 32767
    // in all.
    for (int i = 1; i < 32767; ++i)
    {
        sql += ",?";
    }
    // Exactly at the bound, the parse succeeds. The closing parenthesis is added to a temporary,
    // so sql itself stays open for the next check.
    EXPECT_FALSE(Parse(sql + ")").IsNull());
    // One further marker makes 32768, which a signed 16-bit count cannot hold. The parameter in
    // the message is the bound and not the number of markers found.
    EXPECT_EQ("error: TooManyParameterMarkers | 32767", ParseText(sql + ",?)"));
}

// Where an interval names no precision, 9 is reported for the leading field and for the fraction,
// even for fields without a fraction such as DAY. The string value is the sign joined to the
// quoted text with its outer blanks removed: a minus outside the quotes gives -1, and a plus that
// was written is kept, as in +1:2.
TEST(PSParserTest, IntervalPrecisionsDefaultToNine)
{
    // SECOND(2, 0) shows that zero is accepted for the fraction and kept apart from the default,
    // although a leading precision of zero is refused. The row in braces shows that the escape
    // form yields the same kind of node as the plain one.
    const struct
    {
        const char* m_expression;
        const char* m_value;
        // Comes from the number after the first field, so HOUR TO SECOND(3) leaves it at the
        // default and sets the fraction alone.
        int32_t m_leading;
        int32_t m_fractional;
    } cases[] = {
        {"INTERVAL -'1' DAY", "-1", 9, 9},
        {"INTERVAL '1 ' DAY(2)", "1", 2, 9},
        {"INTERVAL + ' 1:2 ' HOUR TO SECOND(3)", "+1:2", 9, 3},
        {"INTERVAL '1.5' SECOND(2, 0)", "1.5", 2, 0},
        {"{INTERVAL '1' YEAR(1) TO YEAR}", "1", 1, 9},
    };
    for (const auto& row : cases)
    {
        // The first piece is made a std::string because two character pointers cannot be joined
        // with a plus sign.
        Support::AutoPtr<PSParseResult> result = Parse(std::string("SELECT ") + row.m_expression);
        // The same steps as in ExpressionText: select list, first derived column, its expression.
        // Here the node itself is wanted and not its log text, as the precisions are read from its
        // members.
        PSParseNode* node = result->GetRoot()->GetChild(2)->GetChild(0)->GetChild(0);
        // ASSERT and not EXPECT, since the cast that follows is valid for this node type only; a
        // mismatch ends the test before it.
        ASSERT_EQ(PS_DT_INTERVAL_LITERAL, node->GetNodeType()) << row.m_expression;
        const PSIntervalLiteralParseNode* interval = static_cast<PSIntervalLiteralParseNode*>(node);
        EXPECT_EQ(row.m_value, interval->GetStringValue().ToUtf8String()) << row.m_expression;
        EXPECT_EQ(row.m_leading, interval->GetLeadingPrecision()) << row.m_expression;
        EXPECT_EQ(row.m_fractional, interval->GetFractionalPrecision()) << row.m_expression;
    }
    // In a column definition the interval is a data type without a value and is held by another
    // node class, so its precisions are checked separately. MINUTE(4) TO SECOND(1) gives 4 for the
    // leading field and 1 for the fraction.
    Support::AutoPtr<PSParseResult> table = Parse("CREATE TABLE t (c INTERVAL MINUTE(4) TO SECOND(1))");
    // Child 0 of the statement is the table name, so child 1 is the column list. Then come its
    // first column, the data type that follows the column's name, and in it the type node, whose
    // sibling would hold a length or scale.
    const PSParseNode* dataType = table->GetRoot()->GetChild(1)->GetChild(0)->GetChild(1)->GetChild(0);
    // Guards the two casts below in the same way as the check on the literals above.
    ASSERT_EQ(PS_DT_INTERVAL_DATATYPE, dataType->GetNodeType());
    EXPECT_EQ(4, static_cast<const PSIntervalDataTypeParseNode*>(dataType)->GetLeadingPrecision());
    EXPECT_EQ(1, static_cast<const PSIntervalDataTypeParseNode*>(dataType)->GetFractionalPrecision());
}

// The result's node list holds every node of the tree, once; nodes an action
// replaced (an old select limit, a merged LIMIT) are gone from it.
TEST(PSParserTest, NodeListHoldsTheTree)
{
    // The statement has one limit inside a subquery and another behind ORDER BY, so limits are
    // attached to selects at two levels while the tree grows.
    Support::AutoPtr<PSParseResult> result =
        Parse("SELECT a FROM t WHERE b IN (SELECT c FROM u LIMIT 2) ORDER BY a LIMIT 5");
    const std::vector<PSParseNode*>& nodes = result->GetNodes();
    // The set serves two purposes: it makes the lookup for each tree node quick, and it exposes
    // duplicates, because a pointer listed twice is held once.
    const std::set<PSParseNode*> listed(nodes.begin(), nodes.end());
    // Equal sizes mean that no pointer is in the list twice. For an owner of nodes a repeated
    // pointer would mean releasing the same node twice.
    EXPECT_EQ(nodes.size(), listed.size());
    // The walk uses its own stack in place of recursion. The order of the visits is of no
    // interest, as the test relies on membership and on the count.
    std::vector<PSParseNode*> pending(1, result->GetRoot());
    size_t treeSize = 0;
    while (!pending.empty())
    {
        PSParseNode* node = pending.back();
        pending.pop_back();
        ++treeSize;
        // Establishes one direction: whatever can be reached from the root is in the list. The log
        // text names the node that is not.
        EXPECT_EQ(1u, listed.count(node)) << node->GetLogString().ToUtf8String();
        // The type test comes first in the condition, so leaves are skipped without being asked
        // for a child count.
        for (uint64_t i = 0; (PS_DT_NONTERMINAL == node->GetNodeType()) && (i < node->GetChildCount()); ++i)
        {
            pending.push_back(node->GetChild(i));
        }
    }
    // Establishes the other direction. The list has no duplicates and contains the whole tree, so
    // equal counts leave no room for a listed node that hangs outside the tree, such as one that
    // was replaced during the parse.
    EXPECT_EQ(treeSize, nodes.size());
}

// Nesting deeper than the trees allow fails as a parse error, never by
// exhausting the stack; the parser's own stack stops at 10000 entries.
TEST(PSParserTest, DepthIsBounded)
{
    // Only the front of the error is compared, because the marked statement that follows is
    // thousands of characters long.
    const std::string tooDeep = "error: ParsingFailure | memory exhausted | ";
    std::string sum = "SELECT 1";
    // Addition groups to the left, so each further +1 puts the sum so far beneath a new plus node.
    // The 3000 rounds make a tree about 3000 levels deep from a text without a single parenthesis.
    for (int i = 0; i < 3000; ++i)
    {
        sum += "+1";
    }
    // This refusal concerns the depth of the tree: the parser can reduce the sum as it goes, so
    // its own stack stays short. The result 0 means that the text starts with the expected error.
    EXPECT_EQ(0u, ParseText(sum).rfind(tooDeep, 0));
    // Parentheses leave no nodes, so depth of the tree is not what stops this text. The 12000 open
    // parentheses have to wait on the parser's stack for their partners, and that passes its bound
    // of 10000 entries.
    const std::string parentheses = "SELECT " + std::string(12000, '(') + "1" + std::string(12000, ')');
    // Just 80 characters are printed on failure, as the full text would repeat a statement of more
    // than 24000 characters.
    EXPECT_EQ(0u, ParseText(parentheses).rfind(tooDeep, 0)) << ParseText(parentheses).substr(0, 80);
    // An error raised by the scanner or an action deep inside, while the
    // parser's stack lives on the heap, releases that stack too.
    EXPECT_EQ("error: InvalidSqlDataTypeSpecified | sql_id",
              ParseText("SELECT " + std::string(2500, '(') + "sql_id"));
    // Here the range check on DAY(0) raises the error beneath 2500 open parentheses. None of them
    // is closed, so the expected key can appear only if the error is raised before the parser
    // reaches the end of the text.
    EXPECT_EQ("error: LeadingPrecisionRangeError",
              ParseText("SELECT " + std::string(2500, '(') + "INTERVAL '1' DAY(0)"));
    // A thousand levels are within the bound, and the expected text is the bare literal, which
    // shows that parentheses add no depth to the tree.
    EXPECT_EQ("PS_DT_LITERAL: 1\n", ExpressionText(std::string(1000, '(') + "1" + std::string(1000, ')')));
}

// The error record's position is the byte just after the failing token,
// counted from 1 over the whole text, comments and blanks included.
TEST(PSParserTest, ErrorRecordGivesThePosition)
{
    // Positions count bytes from 1. With a seven-byte comment and a blank ahead of it, FROM ends
    // at byte 12 and the position is 13. The accented letter counts as two bytes, so SELECT, the
    // letter and FROM with their blanks make 14 bytes and give 15. In the last row 22 bytes stand
    // before the number and the position is 23. An empty text gives 1.
    const struct
    {
        const char* m_sql;
        int32_t m_position;
    } cases[] = {
        {"SELECT FROM", 12},
        {"FROM", 5},
        {"", 1},
        {"/* x */ FROM", 13},
        {"SELECT \xC3\xA9 FROM", 15},
        {"SELECT a FROM t LIMIT 1.5", 23},
    };
    for (const auto& row : cases)
    {
        try
        {
            Parse(row.m_sql);
            // Reached when no exception came. Without this line a statement that is suddenly
            // accepted would pass unnoticed, since the checks are all in the handler.
            ADD_FAILURE() << row.m_sql;
        }
        catch (const PSParserException& e)
        {
            // The handler names PSParserException because the error record is read from it. An
            // error of an unrelated type would leave the test body and fail the test.
            EXPECT_TRUE(e.GetErrorInfo().m_isError) << row.m_sql;
            EXPECT_EQ("syntax error", e.GetErrorInfo().m_message.ToUtf8String()) << row.m_sql;
            EXPECT_EQ(row.m_position, e.GetErrorInfo().m_position) << row.m_sql;
        }
    }
}

// The marker stands within the text and between characters.
TEST(PSParserTest, MarkerStandsOnACharacterBoundary)
{
    // Position 0 lies before the first valid one, and the marker stays at the start of the text.
    EXPECT_EQ("<<< ??? >>>", PSParser::MarkText("", 0).ToUtf8String());
    // Position 3 is one past the two bytes of the text, the place reported when parsing stops at
    // its end.
    EXPECT_EQ("ab<<< ??? >>>", PSParser::MarkText("ab", 3).ToUtf8String());
    // Position 3 leaves two bytes ahead of the marker. They are the halves of one accented letter,
    // so the marker falls between that letter and the x.
    EXPECT_EQ("\xC3\xA9<<< ??? >>>x", PSParser::MarkText("\xC3\xA9x", 3).ToUtf8String());
}

namespace {

// Parses through ParseStatement on a connection whose limits a test sets.
class PSParserLimitsTest : public DSI::Test::DSITestSettings
{
protected:
    void SetUp() override
    {
        DSITestSettings::SetUp();
        // The steps build on one another: the driver is initialised before it is fetched, it
        // creates the environment, and the environment creates the connection that the tests parse
        // with.
        DSI::DSIDriverSingleton::Initialize(false);
        m_environment = GetTestDriver()->CreateEnvironment();
        m_connection = m_environment->CreateConnection();
    }
    void TearDown() override
    {
        // Releases run in the reverse order of SetUp, the connection ahead of the environment that
        // created it, and both ahead of the base class's own clean-up.
        m_connection.Reset();
        m_environment.Reset();
        DSITestSettings::TearDown();
    }

    // A limit stays on the connection until it is set again, so limits add up within a test and
    // later statements must keep to the earlier ones. The next test starts from a new connection.
    // The width of the value is fixed by the helper chosen: 16 bits here, 32 bits in SetLimit32.
    void SetLimit16(int32_t id, uint16_t value)
    {
        m_connection->SetProperty(id, Support::AttributeData::MakeNewUInt16AttributeData(value));
    }
    // Serves the tests for the length of character literals and of the whole statement, which pass
    // their values as 32 bits.
    void SetLimit32(int32_t id, uint32_t value)
    {
        m_connection->SetProperty(id, Support::AttributeData::MakeNewUInt32AttributeData(value));
    }
    // The text is the complete list of reserved words, separated by commas. A second call replaces
    // the first list and does not add to it, as ReservedWords shows.
    void SetKeywords(const char16_t* keywords)
    {
        m_connection->SetProperty(
            62, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(keywords)));
    }

    // "ok" or the error key and parameters.
    std::string Outcome(const std::string& sql, bool skipLimitChecks = false)
    {
        // The text lacks the "error: " prefix of ParseText but is otherwise built alike, for
        // example "MaxIdentifierLenExceeded | abcd | 3".
        try
        {
            // The result is dropped, so "ok" tells that no ErrorException came and says nothing of
            // the tree. skipLimitChecks is passed on as it is, and the tests use it to find out
            // which limits it lifts.
            PSParser::ParseStatement(m_connection.Get(), orvel_wstring::FromUtf8(sql), skipLimitChecks);
            return "ok";
        }
        catch (const Support::ErrorException& e)
        {
            std::string text = e.GetMessageKey().ToUtf8String();
            // For the name and literal limits the parameters are the offending text and then the
            // limit, while the counting limits give the limit alone.
            for (const orvel_wstring& parameter : e.GetMessageParameters())
            {
                text += " | " + parameter.ToUtf8String();
            }
            return text;
        }
    }

    // Declared ahead of m_connection. Members are destroyed in reverse order, so even if TearDown
    // did not run the connection would go first.
    Support::AutoPtr<DSI::IEnvironment> m_environment;
    Support::AutoPtr<DSI::IConnection> m_connection;
};

} // namespace

TEST_F(PSParserLimitsTest, IdentifierLengthAppliesAlways)
{
    // On a connection where the test has set nothing, 255 letters are the longest name accepted.
    // The next check adds one letter and gets the whole name back in the message.
    EXPECT_EQ("ok", Outcome("SELECT " + std::string(255, 'a') + " FROM t"));
    EXPECT_EQ("MaxIdentifierLenExceeded | " + std::string(256, 'a') + " | 255",
              Outcome("SELECT " + std::string(256, 'a') + " FROM t"));
    // UTF-16 code units, not bytes: 255 two-byte letters pass.
    std::string wide;
    // The loop builds 510 bytes, so a check that counted bytes would refuse this name at the limit
    // of 255.
    for (int i = 0; i < 255; ++i)
    {
        wide += "\xC3\xA9";
    }
    EXPECT_EQ("ok", Outcome("SELECT " + wide + " FROM t"));
    // With property 76 at 3, a name of four letters is refused although the next call asks to skip
    // the limit checks. This sets the identifier length apart from the column counts, which that
    // argument does lift.
    SetLimit16(76, 3);
    EXPECT_EQ("MaxIdentifierLenExceeded | abcd | 3", Outcome("SELECT abcd FROM t", true));
    // Zero acts as a real limit here and does not mean "no limit". The five letters of COUNT
    // exceed it even though the word is a function name, while SELECT and FROM are not measured.
    SetLimit16(76, 0);
    EXPECT_EQ("MaxIdentifierLenExceeded | COUNT | 0", Outcome("SELECT COUNT(*) FROM \"\""));
    // An empty quoted name has length 0 and does not exceed a limit of 0, so this statement passes
    // with the limit still in force.
    EXPECT_EQ("ok", Outcome("SELECT \"\" FROM \"\""));
}

TEST_F(PSParserLimitsTest, CountsApplyOverTheWholeStatement)
{
    // With property 72 at 2, two select columns are at the limit and pass, and a third is refused.
    SetLimit16(72, 2);
    EXPECT_EQ("ok", Outcome("SELECT a, b FROM t"));
    EXPECT_EQ("MaxColumnsInSelectExceeded | 2", Outcome("SELECT a, b, c FROM t"));
    // The same three columns pass when the limit checks are skipped, so the count is among the
    // checks that the argument controls.
    EXPECT_EQ("ok", Outcome("SELECT a, b, c FROM t", true));
    // Neither select goes beyond two columns. The outer one has one and the subquery two, and the
    // sum of three over the whole statement is what exceeds the limit.
    EXPECT_EQ("MaxColumnsInSelectExceeded | 2", Outcome("SELECT a FROM t WHERE EXISTS (SELECT b, c FROM u)"));
    // The limit of two select columns is still in force, so the statements from here on select a
    // single column and can fail on their own limit alone. Property 69 at 1 lets one grouping
    // column pass and refuses two.
    SetLimit16(69, 1);
    EXPECT_EQ("ok", Outcome("SELECT a FROM t GROUP BY a"));
    EXPECT_EQ("MaxColumnsInGroupByExceeded | 1", Outcome("SELECT a FROM t GROUP BY a, b"));
    // Property 71 does the same for sorting: two sort columns against a limit of 1.
    SetLimit16(71, 1);
    EXPECT_EQ("MaxColumnsInOrderByExceeded | 1", Outcome("SELECT a FROM t ORDER BY a, b"));
    // Property 84 at 1 refuses a second table in the FROM list.
    SetLimit16(84, 1);
    EXPECT_EQ("MaxTablesInSelectExceeded | 1", Outcome("SELECT a FROM t, u"));
    // Each parse counts afresh.
    EXPECT_EQ("ok", Outcome("SELECT a FROM t"));
    // Shows that nothing carries over between parses. If the table count were kept, the repeated
    // statement would reach two against a limit of one.
    EXPECT_EQ("ok", Outcome("SELECT a FROM t"));
}

TEST_F(PSParserLimitsTest, NameAndLiteralLengths)
{
    // The names under test have three letters against limits of 2, and the other names in the
    // statement have one. That keeps them below the limits set earlier, which stay in force to the
    // end of the test.
    SetLimit16(68, 2);
    EXPECT_EQ("MaxColumnNameLenExceeded | abc | 2", Outcome("SELECT abc FROM t"));
    // The column in this statement is a single letter, so it is the table name that fails and not
    // the column limit set just before.
    SetLimit16(83, 2);
    EXPECT_EQ("MaxTableNameLenExceeded | tab | 2", Outcome("SELECT a FROM tab"));
    SetLimit16(81, 2);
    EXPECT_EQ("MaxSchemaNameLenExceeded | sch | 2", Outcome("SELECT a FROM sch.t"));
    // With the schema left out between the two dots, cat is the one long name in the statement and
    // the error has to be about the catalog.
    SetLimit16(66, 2);
    EXPECT_EQ("MaxCatalogNameLenExceeded | cat | 2", Outcome("SELECT a FROM cat..t"));
    SetLimit16(78, 2);
    EXPECT_EQ("MaxProcedureNameLenExceeded | pro | 2", Outcome("{call pro}"));
    // The enclosing quotes belong to the length. The literal '''' is four characters as written
    // and just fits the limit of 4, although its value is a single quote.
    SetLimit32(67, 4);
    EXPECT_EQ("ok", Outcome("SELECT '''' FROM t")); // the doubled quote counts twice
    // Three letters and two quotes make five, one over the limit; the message repeats the literal
    // with its quotes.
    EXPECT_EQ("MaxCharLiteralLenExceeded | 'abc' | 4", Outcome("SELECT 'abc' FROM t"));
    // UTF-16 code units, not bytes: a character beyond U+FFFF counts two.
    EXPECT_EQ("ok", Outcome("SELECT '\xF0\x9F\x98\x80' FROM t"));
    // Three accented letters are six bytes but three UTF-16 units. With the quotes that makes
    // five, so the literal is refused, whereas the single character beyond U+FFFF came to four.
    EXPECT_EQ("MaxCharLiteralLenExceeded | '\xC3\xA9\xC3\xA9\xC3\xA9' | 4",
              Outcome("SELECT '\xC3\xA9\xC3\xA9\xC3\xA9' FROM t"));
    // SELECT 123 is exactly ten characters long and passes; one more digit is refused. The message
    // gives the limit and not the statement.
    SetLimit32(82, 10);
    EXPECT_EQ("ok", Outcome("SELECT 123"));
    EXPECT_EQ("MaxStatementLenExceeded | 10", Outcome("SELECT 1234"));
    // Seven characters up to the literal and three in it make ten units, at the limit, though the
    // text takes eleven bytes.
    EXPECT_EQ("ok", Outcome("SELECT '\xC3\xA9'"));
    // The character beyond U+FFFF takes two units, which brings the statement to eleven. The
    // literal by itself still fits its own limit of 4, so the statement length is what fails.
    EXPECT_EQ("MaxStatementLenExceeded | 10", Outcome("SELECT '\xF0\x9F\x98\x80'"));
}

// The scanner reads UTF-8 text in place: whether the parse succeeds or stops
// within the text, the caller's text is as it gave it, with or without room
// for the scanner's end marks.
TEST_F(PSParserLimitsTest, TextReadInPlaceIsLeftAsGiven)
{
    // The rows cover a parse that succeeds and has a doubled quote to reduce, a stop in the middle
    // of the text, a string that is not closed, and an empty text.
    const std::string statements[] = {
        "SELECT 'a''b' FROM t",
        "SELECT a FROM t WHERE 'x' = FROM u",
        "SELECT \"q\" FROM [t] WHERE a = 'abc",
        "",
    };
    for (const std::string& sql : statements)
    {
        // The first string comes from ToScanText, the second is a plain copy of the statement, so
        // the parser meets both kinds of buffer with the same content.
        std::string roomy = PSParser::ToScanText(orvel_wstring::FromUtf8(sql));
        std::string exact(sql);
        // Asks for a capacity no larger than the text, so that nothing is spare behind its last
        // character. The library is free to ignore the request.
        exact.shrink_to_fit();
        // Pointers are used so that the parser works on these two strings themselves. A copy could
        // have another capacity and would defeat the difference between them.
        for (std::string* text : {&roomy, &exact})
        {
            try
            {
                // The std::string is passed as it is, not converted first as in Outcome, so the
                // parser has the test's own buffer. Whether the statement is accepted does not
                // matter here, which is why the handler below is empty.
                PSParser::ParseStatement(m_connection.Get(), *text, false);
            }
            catch (const Support::ErrorException&)
            {
            }
            // Runs after success and after refusal alike. The comparison covers length and
            // content, so an end mark left behind or a character not put back would show.
            EXPECT_EQ(sql, *text);
        }
    }
}

TEST_F(PSParserLimitsTest, ReservedWords)
{
    // Words are matched without regard to case, and the message repeats the name as it stands in
    // the statement: foo and Bar are refused under FOO,BAR. Quoting the name lifts the
    // restriction, and so does skipping the limit checks.
    SetKeywords(u"FOO,BAR");
    EXPECT_EQ("ReservedKeywordUsed | foo", Outcome("SELECT foo FROM t"));
    EXPECT_EQ("ReservedKeywordUsed | Bar", Outcome("SELECT a FROM Bar"));
    EXPECT_EQ("ok", Outcome("SELECT \"foo\" FROM t"));
    EXPECT_EQ("ok", Outcome("SELECT foo FROM t", true));
    // The list is split at the commas and not trimmed, so the blank stays part of the second word.
    // That entry no longer equals BAR, and the name bar is accepted.
    SetKeywords(u"FOO, BAR");
    EXPECT_EQ("ok", Outcome("SELECT bar FROM t"));
    // By default year is an ordinary column name, as in the query rows. Listing it as reserved is
    // enough to have it refused.
    SetKeywords(u"YEAR");
    EXPECT_EQ("ReservedKeywordUsed | year", Outcome("SELECT year FROM t"));
}

// A long IN list keeps every value in order, the literals after the first
// ones as texts; a value of another kind after them makes them nodes first.
TEST(PSParserTest, LongValueListsKeepEveryValueInOrder)
{
    // Each row is a tail put behind a hundred plain numbers, together with the values expected
    // from that tail. The empty tail checks the numbers alone.
    const struct
    {
        const char* m_tail;
        // Entries for values that are neither literals nor signed, such as "?" and "b", hold a
        // place in the order. Their text is not compared with the node, as the loop below copies
        // it for any such node.
        std::vector<std::string> m_expected;
    } cases[] = {
        {"", {}},
        {", 'it''s', NULL, 2.5", {"PS_DT_LITERAL: 'it's'", "PS_DT_LITERAL: NULL", "PS_DT_LITERAL: 2.5"}},
        {", ?, 'x'", {"?", "PS_DT_LITERAL: 'x'"}},
        {", b, 7", {"b", "PS_DT_LITERAL: 7"}},
        // Negated numbers are held as texts too; a minus over anything else
        // is a node.
        {", -5, -(2.5), - 1E3, 8",
         {"-PS_DT_LITERAL: 5", "-PS_DT_LITERAL: 2.5", "-PS_DT_LITERAL: 1E3", "PS_DT_LITERAL: 8"}},
        {", -5, -'x', 9", {"-PS_DT_LITERAL: 5", "-PS_DT_LITERAL: 'x'", "PS_DT_LITERAL: 9"}},
        {", -6, -(1 + 2), 4", {"-PS_DT_LITERAL: 6", "-", "PS_DT_LITERAL: 4"}},
        // Minus signs over a number come to one sign: a plus for an even
        // number of them, which keeps the number signed.
        {", -(-5), -(-(-2.5)), - -7, -(- -1E3), -(-(-(-4))), 3",
         {"+PS_DT_LITERAL: 5", "-PS_DT_LITERAL: 2.5", "PS_DT_LITERAL: 7", "-PS_DT_LITERAL: 1E3",
          "+PS_DT_LITERAL: 4", "PS_DT_LITERAL: 3"}},
        {", -(-'x'), -(-5)", {"-", "+PS_DT_LITERAL: 5"}},
    };
    // The rows with several minus signs follow from counting them. -(-5) has two and becomes a
    // plus over 5, -(-(-2.5)) has three and becomes a minus, and -(-(-(-4))) has four and becomes
    // a plus. In - -7, without parentheses, the signs cancel to a plain 7, so -(- -1E3) is left
    // with one minus. Over anything but a number nothing is folded, and -(-'x') stays a minus over
    // a minus.
    for (const auto& row : cases)
    {
        std::string values;
        std::vector<std::string> expected;
        // The numbers 0 to 99 take the list well past the point where literals are no longer made
        // into nodes, and their rising values would reveal a lost or swapped entry.
        for (int i = 0; i < 100; ++i)
        {
            // The separator is left out before the first number, so the text can follow the
            // opening parenthesis directly.
            values += ((0 == i) ? "" : ", ") + std::to_string(i);
            expected.push_back("PS_DT_LITERAL: " + std::to_string(i));
        }
        // The tail's values go behind the hundred numbers, which makes expected the full list in
        // the order of the text.
        expected.insert(expected.end(), row.m_expected.begin(), row.m_expected.end());
        Support::AutoPtr<PSParseResult> result =
            Parse("SELECT a FROM t WHERE a IN (" + values + row.m_tail + ")");
        // Child 4 is the WHERE clause and its child 0 the IN predicate. The predicate holds the
        // left side, the flag for NOT and, as child 2, the list.
        PSParseNode* list = result->GetRoot()->GetChild(4)->GetChild(0)->GetChild(2);
        // This is the same object as list seen through its own class: list gives the values held
        // as nodes, texts gives those held as text. The cast is a checked one, so another kind of
        // node yields null.
        const PSValueListParseNode* texts = dynamic_cast<const PSValueListParseNode*>(list);
        // Ends the test for a node of another class, since texts is used without further checks
        // below.
        ASSERT_NE(nullptr, texts);
        std::vector<std::string> found;
        // Reading the node children first and the texts second gives the order of the statement.
        // This works because a value that must be a node turns the texts before it into nodes as
        // well, so no text ever stands ahead of a node child.
        for (uint64_t i = 0; i < list->GetChildCount(); ++i)
        {
            // A sign over a literal as "-" or "+" and the literal, a minus
            // over anything else as "-", other values than literals by their
            // node type only.
            PSParseNode* child = list->GetChild(i);
            // Computed first because the sign test below asks for the non-terminal type, which is
            // meaningful for non-terminals only.
            const bool isNonTerminal = (PS_DT_NONTERMINAL == child->GetNodeType());
            // An empty sign stands both for leaves and for non-terminals other than the two signs,
            // such as the column b, and the lines below treat these alike.
            const std::string sign = !isNonTerminal                                              ? ""
                                     : (PS_NT_UNARY_MINUS_SIGN == child->GetNonTerminalType()) ? "-"
                                     : (PS_NT_UNARY_PLUS_SIGN == child->GetNonTerminalType())  ? "+"
                                                                                               : "";
            // For a sign the value of interest is one level down, so -5 is read as its child, the
            // literal 5. Without a sign the child itself is the value.
            PSParseNode* operand = sign.empty() ? child : child->GetChild(0);
            // The size of found is the index of the value being read, so expected.at fetches the
            // entry at the same place. If the list held more values than expected, at would throw
            // and not read past the end.
            found.push_back((PS_DT_LITERAL == operand->GetNodeType())
                                ? sign + operand->GetLogString().ToUtf8String()
                                : (sign.empty() ? expected.at(found.size()) : sign));
        }
        // Continues in the same vector, so the first text is compared with the entry behind the
        // last node child.
        for (uint64_t i = 0; i < texts->GetLiteralCount(); ++i)
        {
            // The node is made for this call and does not belong to the parse result, so the test
            // takes ownership and frees it at the end of the round.
            std::unique_ptr<PSLiteralParseNode> literal(texts->MakeLiteralNode(i));
            // IsSigned is asked first, since an unsigned value and one whose minus signs cancelled
            // are both not negated. The first is written as 5 and the second as +5.
            const std::string sign = !texts->IsSigned(i) ? "" : (texts->IsNegated(i) ? "-" : "+");
            found.push_back(sign + literal->GetLogString().ToUtf8String());
        }
        // One comparison covers number, order, signs and text of the values, wherever the boundary
        // between nodes and texts falls.
        EXPECT_EQ(expected, found) << row.m_tail;
        // The first literals are nodes; the last is text.
        EXPECT_LE(PSValueListParseNode::NODES_BEFORE_TEXTS, list->GetChildCount()) << row.m_tail;
        // Every row ends with a literal or a signed number, and that last value is the one that
        // has to be held as text even after a marker or a column forced the earlier ones into
        // nodes.
        EXPECT_LT(0u, texts->GetLiteralCount()) << row.m_tail;
    }
    // The first value's signs fold too.
    Support::AutoPtr<PSParseResult> result = Parse("SELECT a FROM t WHERE a IN (-(-(-(-5))), 2)");
    // The same path to the list as above, then its first value. This position matters because the
    // first values are made into nodes, so folding is checked on nodes and not on texts.
    PSParseNode* first = result->GetRoot()->GetChild(4)->GetChild(0)->GetChild(2)->GetChild(0);
    // Must hold before the node is asked for its non-terminal type and its child.
    ASSERT_EQ(PS_DT_NONTERMINAL, first->GetNodeType());
    // Four minus signs are an even number, so a single plus is left.
    EXPECT_EQ(PS_NT_UNARY_PLUS_SIGN, first->GetNonTerminalType());
    // The literal lies directly beneath that plus, which shows that the four signs became one node
    // and not a chain.
    EXPECT_EQ(PS_DT_LITERAL, first->GetChild(0)->GetNodeType());
}

} // namespace ParserTest
} // namespace SQLEngine
} // namespace Orvel
