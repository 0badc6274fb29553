/*
 * Checks the trees and errors that come from building DELETE, UPDATE and INSERT statements. Most
 * tests give the fixture's Check rows of SQL with the expected dump of the tree, in which four
 * more spaces of indent mean one level deeper, or with the expected error text. The rows settle
 * which tables a column name may refer to, how column and value counts are compared, and which of
 * two errors is reported first. What the dump does not show, such as how a table was opened and
 * what use it is marked for, is read from the statement and the engine directly. Hand-made parse
 * trees cover malformed shapes at the end.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Statement/AEDmlStatementBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "tests/SQLEngine/AEProcessor/AEBuilder/Statement/WritableStatementTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;

using AEDmlStatementBuilderTest = WritableStatementTestFixture;

// Column d belongs to u, so its rejection shows that a DELETE condition does not search other
// tables the engine knows. In the sub-query x and y are found in w, while c is looked for further
// out and becomes a column of the target, ks.t.c. That outward step is what lets a condition
// compare its rows with the row being deleted.
TEST_F(AEDmlStatementBuilderTest, SearchedDelete)
{
    Check({
        // No WHERE: the condition is TRUE.
        {"DELETE FROM t", "AESearchedDelete\n"
                          "    AETable: ks.t\n"
                          "    AEBooleanTrue\n"},
        {"DELETE FROM t WHERE a = 1", "AESearchedDelete\n"
                                      "    AETable: ks.t\n"
                                      "    AEComparison: EQ\n"
                                      "        AEValueList\n"
                                      "            AEColumn: \"ks\".\"t\".\"a\"\n"
                                      "        AEValueList\n"
                                      "            AELiteral: 1; Unsigned Integer Literal\n"},
        {"DELETE FROM zz", "error: TableOrViewNotFound [zz]"},
        {"DELETE FROM t WHERE zz = 1", "error: ColumnNotFound [zz]"},
        // The condition sees only the target table.
        {"DELETE FROM t WHERE d = 1", "error: ColumnNotFound [d]"},
        // ... and so does a sub-query of the condition.
        {"DELETE FROM t WHERE a = (SELECT x FROM w WHERE y = c)",
         "AESearchedDelete\n"
         "    AETable: ks.t\n"
         "    AEComparison: EQ\n"
         "        AEValueList\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "        AEValueList\n"
         "            AEValueSubQuery\n"
         "                AEProject\n"
         "                    AESelect\n"
         "                        AETable: ks.w\n"
         "                        AEComparison: EQ\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"w\".\"y\"\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"t\".\"c\"\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"w\".\"x\"\n"},
    });
}

// A SET clause holds the target column first and its new value second, and the clauses keep the
// order of the statement. Without a WHERE the condition is AEBooleanTrue, as for DELETE. For SET a
// = 1, A = 2 the two spellings are one column and the error names it a; the unknown zz in that
// statement's WHERE is not reported, which fixes the order of the steps. Values see the target's
// columns and no other table's, so d, a column of u, is not found.
TEST_F(AEDmlStatementBuilderTest, SearchedUpdate)
{
    Check({
        {"UPDATE t SET a = 1, b = 'x' WHERE c > 2", "AESearchedUpdate\n"
                                                    "    AETable: ks.t\n"
                                                    "    AESetClauseList\n"
                                                    "        AESetClause\n"
                                                    "            AEColumn: \"ks\".\"t\".\"a\"\n"
                                                    "            AELiteral: 1; Unsigned Integer Literal\n"
                                                    "        AESetClause\n"
                                                    "            AEColumn: \"ks\".\"t\".\"b\"\n"
                                                    "            AELiteral: x; Character String Literal\n"
                                                    "    AEComparison: GT\n"
                                                    "        AEValueList\n"
                                                    "            AEColumn: \"ks\".\"t\".\"c\"\n"
                                                    "        AEValueList\n"
                                                    "            AELiteral: 2; Unsigned Integer Literal\n"},
        {"UPDATE t SET a = DEFAULT", "AESearchedUpdate\n"
                                     "    AETable: ks.t\n"
                                     "    AESetClauseList\n"
                                     "        AESetClause\n"
                                     "            AEColumn: \"ks\".\"t\".\"a\"\n"
                                     "            AEDefault\n"
                                     "    AEBooleanTrue\n"},
        // The duplicate is found before the WHERE clause is built.
        {"UPDATE t SET a = 1, A = 2 WHERE zz = 1", "error: DuplicatedUpdateColumnName [a]"},
        {"UPDATE t SET zz = 1", "error: ColumnNotFound [zz]"},
        {"UPDATE t SET a = d", "error: ColumnNotFound [d]"},
        {"UPDATE zz SET a = 1", "error: TableOrViewNotFound [zz]"},
        // A sub-query of a SET value reaches the target as an outer reference.
        {"UPDATE t SET a = (SELECT x FROM w WHERE y = t.a)",
         "AESearchedUpdate\n"
         "    AETable: ks.t\n"
         "    AESetClauseList\n"
         "        AESetClause\n"
         "            AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueSubQuery\n"
         "                AEProject\n"
         "                    AESelect\n"
         "                        AETable: ks.w\n"
         "                        AEComparison: EQ\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"w\".\"y\"\n"
         "                            AEValueList\n"
         "                                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                    AEValueList\n"
         "                        AEColumn: \"ks\".\"w\".\"x\"\n"
         "    AEBooleanTrue\n"},
    });
}

// The two numbers of a count error are the source's column count and then the target's: SELECT a,
// d into (a) gives 2|1, and SELECT a into all of t gives 1|3 because t has three columns. The rows
// with a repeated or unknown target column have matching counts, so the count check cannot be what
// stops them. Unlike in DELETE and UPDATE, the target is not an outer scope here, so b in the
// source's WHERE is not found even though t has it.
TEST_F(AEDmlStatementBuilderTest, Insert)
{
    Check({
        {"INSERT INTO t DEFAULT VALUES", "AEInsertDefaults\n"
                                         "    AETable: ks.t\n"},
        {"INSERT INTO t SELECT a, d, a FROM u", "AEInsert\n"
                                                "    AETable: ks.t\n"
                                                "    AEProject\n"
                                                "        AETable: ks.u\n"
                                                "        AEValueList\n"
                                                "            AEColumn: \"ks\".\"u\".\"a\"\n"
                                                "            AEColumn: \"ks\".\"u\".\"d\"\n"
                                                "            AEColumn: \"ks\".\"u\".\"a\"\n"},
        // The column list in statement order, after the source.
        {"INSERT INTO t (b, a) SELECT d, a FROM u", "AEInsert\n"
                                                    "    AETable: ks.t\n"
                                                    "    AEProject\n"
                                                    "        AETable: ks.u\n"
                                                    "        AEValueList\n"
                                                    "            AEColumn: \"ks\".\"u\".\"d\"\n"
                                                    "            AEColumn: \"ks\".\"u\".\"a\"\n"
                                                    "    AEValueList\n"
                                                    "        AEColumn: \"ks\".\"t\".\"b\"\n"
                                                    "        AEColumn: \"ks\".\"t\".\"a\"\n"},
        // The source may read the target table, in its own scope.
        {"INSERT INTO t (a) SELECT a FROM t", "AEInsert\n"
                                              "    AETable: ks.t\n"
                                              "    AEProject\n"
                                              "        AETable: ks.t\n"
                                              "        AEValueList\n"
                                              "            AEColumn: \"ks\".\"t\".\"a\"\n"
                                              "    AEValueList\n"
                                              "        AEColumn: \"ks\".\"t\".\"a\"\n"},
        {"INSERT INTO t (a, a) SELECT a, a FROM u", "error: DuplicateInsertColumn [a]"},
        {"INSERT INTO t (a) SELECT a, d FROM u", "error: InvalidNumberInsertValues [2|1]"},
        {"INSERT INTO t SELECT a FROM u", "error: InvalidNumberInsertValues [1|3]"},
        {"INSERT INTO t (zz) SELECT a FROM u", "error: ColumnNotFound [zz]"},
        {"INSERT INTO zz SELECT a FROM u", "error: TableOrViewNotFound [zz]"},
        // The source cannot see the target table.
        {"INSERT INTO t (a) SELECT x FROM w WHERE y = b", "error: ColumnNotFound [b]"},
    });
}

// An AEInsertionTable holds one value list per row of VALUES, and values stay in written order.
// They pair with the column list by position: for (b, a) and ('x', 1), x goes to b and 1 to a.
// Rows are counted one by one, so (1, 'x'), (2) fails on its second row with 2|1. The target's
// count comes first here, the reverse of the error for an INSERT from a SELECT, so the two
// messages must not be read alike.
TEST_F(AEDmlStatementBuilderTest, InsertValues)
{
    Check({
        {"INSERT INTO t VALUES (1, 'x', 2.5)", "AEInsert\n"
                                               "    AETable: ks.t\n"
                                               "    AEInsertionTable\n"
                                               "        AEValueList\n"
                                               "            AELiteral: 1; Unsigned Integer Literal\n"
                                               "            AELiteral: x; Character String Literal\n"
                                               "            AELiteral: 2.5; Approximate Numeric Literal\n"},
        {"INSERT INTO t (b, a) VALUES ('x', 1), ('y', 2)",
         "AEInsert\n"
         "    AETable: ks.t\n"
         "    AEInsertionTable\n"
         "        AEValueList\n"
         "            AELiteral: x; Character String Literal\n"
         "            AELiteral: 1; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AELiteral: y; Character String Literal\n"
         "            AELiteral: 2; Unsigned Integer Literal\n"
         "    AEValueList\n"
         "        AEColumn: \"ks\".\"t\".\"b\"\n"
         "        AEColumn: \"ks\".\"t\".\"a\"\n"},
        // DEFAULT takes its column's type; a literal is retyped to its column's
        // (c is DOUBLE).
        {"INSERT INTO t (b) VALUES (DEFAULT)", "AEInsert\n"
                                               "    AETable: ks.t\n"
                                               "    AEInsertionTable\n"
                                               "        AEValueList\n"
                                               "            AEDefault\n"
                                               "    AEValueList\n"
                                               "        AEColumn: \"ks\".\"t\".\"b\"\n"},
        // The target column count, then the row's value count.
        {"INSERT INTO t (a) VALUES (1, 2)", "error: InvalidNumberInsertValues [1|2]"},
        {"INSERT INTO t (a, b) VALUES (1, 'x'), (2)", "error: InvalidNumberInsertValues [2|1]"},
    });
}

// Covers what the tree dump leaves out: the use a target table is marked with, the set of columns
// an UPDATE writes, and the mode in which tables are opened.
TEST_F(AEDmlStatementBuilderTest, UpdatedColumnsAndDmlUsage)
{
    AutoPtr<AEStatement> update = BuildStatement("UPDATE t SET c = 1, a = 2");
    // Points into the tree that the update statement holds, so that statement has to stay alive
    // while the table is examined.
    AETable* updated = update->GetAsSearchedUpdate()->GetFirstOperand();
    EXPECT_EQ(AETable::DML_UPDATE_TARGET, updated->GetDmlUsage());
    // SET c = 1, a = 2 names positions 2 and 0, and the set holds them in ascending order whatever
    // the order of the clauses. The extra parentheses keep the macro from splitting its argument
    // at the comma inside the braces.
    EXPECT_EQ((std::set<uint16_t>{0, 2}), updated->GetUpdatedColumns());
    EXPECT_EQ(TABLE_OPEN_READ_WRITE, m_engine->m_lastOpenType);

    AutoPtr<AEStatement> remove = BuildStatement("DELETE FROM t");
    // For DELETE the target table is the left operand, while UPDATE above keeps it as the first of
    // its operands.
    EXPECT_EQ(AETable::DML_DELETE_TARGET, remove->GetAsSearchedDelete()->GetLeftOperand()->GetDmlUsage());
    EXPECT_EQ(TABLE_OPEN_READ_WRITE, m_engine->m_lastOpenType);

    // The target is opened for writing, the source's tables for reading.
    const int32_t opened = m_engine->m_openCount;
    AutoPtr<AEStatement> insert = BuildStatement("INSERT INTO t (a) SELECT a FROM u");
    // One open for the target t and one for the source u. The count is compared with the value
    // taken just before, since the two statements above have opened tables as well.
    EXPECT_EQ(opened + 2, m_engine->m_openCount);
    // The latest open is the source's read-only one, which also fixes the order: the target is
    // opened before the source is built.
    EXPECT_EQ(TABLE_OPEN_READ_ONLY, m_engine->m_lastOpenType);
    // An INSERT target keeps the plain read marking, unlike the targets of UPDATE and DELETE, so
    // code that needs to find the target of an INSERT cannot go by this value.
    EXPECT_EQ(AETable::DML_READ, insert->GetAsInsert()->GetLeftOperand()->GetDmlUsage());
}

// None of these rows could build on a writable source either, because zz does not exist. Getting
// the read-only error instead of TableOrViewNotFound shows that the check comes before the table
// lookup. The word in brackets is the statement's verb.
TEST_F(AEDmlStatementBuilderTest, ReadOnlyDataSourcesRefuseBeforeLookingAtTheStatement)
{
    SetUInt32(16, 1);
    Check({
        {"DELETE FROM zz WHERE zz = 1", "error: InvalidOpDriverReadOnly [DELETE]"},
        {"UPDATE zz SET a = 1", "error: InvalidOpDriverReadOnly [UPDATE]"},
        {"INSERT INTO zz DEFAULT VALUES", "error: InvalidOpDriverReadOnly [INSERT]"},
    });
    // Put back to 0 so that the refusal below can come from nothing but the connection setting.
    // The statement after it names the existing table t and is otherwise valid, as the Insert test
    // shows.
    SetUInt32(16, 0);
    SetConnectionText(40, u"Y");
    EXPECT_EQ("error: InvalidOpDriverReadOnly [INSERT]", Build("INSERT INTO t DEFAULT VALUES"));
}

// Trees are put together by hand and passed straight to the builder, so the shape checks are
// reached without any SQL text. Nodes are stack objects shared between trees, which means that a
// tree must not delete its children; a child is declared before its parent so that it lives
// longer.
TEST_F(AEDmlStatementBuilderTest, MalformedTreesAreRefused)
{
    m_engine->CreateContext();
    PSNullParseNode absent;
    PSIdentifierParseNode name(orvel_wstring(u"t"), 0);
    PSNonTerminalParseNode tableName(PS_NT_TABLE_NAME);
    // A table name is a qualifier followed by an identifier, and the null node stands for a
    // qualifier left out. This is the sound part that the trees below reuse, so that what is wrong
    // with them lies elsewhere.
    tableName.AddChild(&absent);
    tableName.AddChild(&name);
    // Serves as the node of the wrong kind in four places below: as a WHERE clause, as an insert
    // list, as a table name and as the statement itself.
    PSNonTerminalParseNode notWhere(PS_NT_GROUP_BY);

    AEDmlStatementBuilder builder(m_engine.Get());
    // DELETE with one child, with a null table, with a WHERE of another kind.
    PSNonTerminalParseNode shortDelete(PS_NT_DELETE_STATEMENT_SEARCHED);
    // A missing WHERE still takes a place in the tree, as a null node. Leaving that child out
    // altogether makes the tree malformed.
    shortDelete.AddChild(&tableName);
    EXPECT_THROW(builder.Build(&shortDelete), SEInvalidParseTreeException);
    PSNonTerminalParseNode nullTable(PS_NT_DELETE_STATEMENT_SEARCHED);
    // Has the two children a DELETE needs, so the null table is refused for itself and not for the
    // number of children.
    nullTable.AddChild(&absent);
    nullTable.AddChild(&absent);
    EXPECT_THROW(builder.Build(&nullTable), SEInvalidParseTreeException);
    PSNonTerminalParseNode badWhere(PS_NT_DELETE_STATEMENT_SEARCHED);
    badWhere.AddChild(&tableName);
    // A WHERE may be absent but not of another kind; the builder must not take an unknown node for
    // a missing condition and so delete all rows.
    badWhere.AddChild(&notWhere);
    EXPECT_THROW(builder.Build(&badWhere), SEInvalidParseTreeException);

    // UPDATE with a null SET list, and with an empty one.
    PSNonTerminalParseNode nullSet(PS_NT_UPDATE_STATEMENT_SEARCHED);
    nullSet.AddChild(&tableName);
    nullSet.AddChild(&absent);
    nullSet.AddChild(&absent);
    EXPECT_THROW(builder.Build(&nullSet), SEInvalidParseTreeException);
    PSNonTerminalParseNode emptyList(PS_NT_SET_CLAUSE_LIST);
    PSNonTerminalParseNode emptySet(PS_NT_UPDATE_STATEMENT_SEARCHED);
    emptySet.AddChild(&tableName);
    // An empty list is refused just as a null one is, so no UPDATE comes out that sets nothing.
    // The list is a real node of the right kind here, which means that its children have to be
    // looked at too.
    emptySet.AddChild(&emptyList);
    emptySet.AddChild(&absent);
    EXPECT_THROW(builder.Build(&emptySet), SEInvalidParseTreeException);

    // INSERT whose second child is not an insert list; a table name of
    // another kind; a statement kind the builder does not take.
    PSNonTerminalParseNode wrongList(PS_NT_INSERT_STATEMENT);
    wrongList.AddChild(&tableName);
    // The table name is sound, so it is the second child, where the insert list belongs, that
    // fails.
    wrongList.AddChild(&notWhere);
    EXPECT_THROW(builder.Build(&wrongList), SEInvalidParseTreeException);
    PSNonTerminalParseNode wrongTable(PS_NT_DELETE_STATEMENT_SEARCHED);
    // A node is present where the table belongs, but its kind is not a table name; this differs
    // from the null table above, where the place was empty.
    wrongTable.AddChild(&notWhere);
    wrongTable.AddChild(&absent);
    EXPECT_THROW(builder.Build(&wrongTable), SEInvalidParseTreeException);
    // Here the node is the root, so the builder has to turn it down by its statement kind.
    EXPECT_THROW(builder.Build(&notWhere), SEInvalidParseTreeException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
