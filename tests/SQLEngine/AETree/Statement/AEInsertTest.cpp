/*
 * Checks how an INSERT node matches its values to the target table's columns while it is being
 * constructed. Targets come from the column list when there is one and otherwise from the table's
 * own column order. Numeric literals, DEFAULT and parameters take their target's type, while wrong
 * counts, repeated columns and incompatible types raise errors with a message key and parameters.
 * Later tests cover clones, whose columns must name the cloned table, and the nodes that the clone
 * validator refuses.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEInsertTest : public AEContextFixture
{
protected:
    // The base fixture is set up first, since the context is made through it.
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_context = MakeContext();
    }

    // Each call returns a new table, because an insert takes ownership of its target.
    static AutoPtr<AETable> Target()
    {
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"t";
        // The four values are name, SQL type, length and nullability. Column a is the only one
        // that is not nullable, and c has length 10; the parameter test reads both back.
        definition.m_columns = {{u"a", SQL_INTEGER, 0, 0},
                                {u"b", SQL_DECIMAL, 0, 1},
                                {u"c", SQL_VARCHAR, 10, 1},
                                {u"d", SQL_DOUBLE, 0, 1}};
        return AutoPtr<AETable>(
            new AETable(SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition))));
    }

    // The values become a single row of a table constructor, the source of most inserts here.
    AutoPtr<AERelationalExpr> Values(std::vector<SharedPtr<AEValueExpr>> values)
    {
        return AutoPtr<AERelationalExpr>(new AETableConstructor(List(values)));
    }

    // The tests do not delete this pointer. A test may replace it before building its nodes.
    DSIExtDataEngineContext* m_context = nullptr;
};

TEST_F(AEInsertTest, NumericLiteralsTakeTheirTargetsTypes)
{
    // The same literal text is used for a, b and d, so any difference in type afterwards comes
    // from the target column. The shared pointers let the test read the literals once the insert
    // owns them.
    SharedPtr<AEValueExpr> a = Number(u"5");
    SharedPtr<AEValueExpr> b = Number(u"5");
    SharedPtr<AEValueExpr> c = Text(u"'5'");
    SharedPtr<AEValueExpr> d = Number(u"5");
    AEInsert insert(Target(), AutoPtr<AEValueList>(), Values({a, b, c, d}), m_context);
    EXPECT_EQ(SQL_INTEGER, a->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DECIMAL, b->GetMetadata()->GetSqlType());
    // A text literal keeps its CHAR type although its target is VARCHAR: only the numeric literals
    // are retyped.
    EXPECT_EQ(SQL_CHAR, c->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, d->GetMetadata()->GetSqlType());
    // Without a column list the children are the target and the source. A column list adds a
    // third.
    EXPECT_EQ(2u, insert.GetNumChildren());
    EXPECT_THROW(insert.GetChild(2), SEInvalidArgumentException);
    EXPECT_EQ(orvel_wstring(u"AEInsert"), insert.GetLogString());
}

TEST_F(AEInsertTest, DefaultValuesTakeTheirTargetsTypes)
{
    SharedPtr<AEValueExpr> b(new AEDefault());
    SharedPtr<AEValueExpr> c(new AEDefault());
    AEInsert insert(Target(), AutoPtr<AEValueList>(), Values({Number(u"1"), b, c, Number(u"2")}), m_context);
    EXPECT_EQ(SQL_DECIMAL, b->GetMetadata()->GetSqlType());
    // DEFAULT follows its target for character columns too, unlike the text literal in the test
    // before.
    EXPECT_EQ(SQL_VARCHAR, c->GetMetadata()->GetSqlType());
}

// The builder gives VALUES rows as an insertion table over the target
// columns: its rows are typed like a table constructor's.
TEST_F(AEInsertTest, InsertionTableRowsTakeTheirTargetsTypes)
{
    AutoPtr<AETable> table = Target();
    SharedPtr<AEValueExpr> b(new AEDefault());
    SharedPtr<AEValueExpr> d = Number(u"5");
    SharedPtr<AEValueExpr> c(new AEDefault());
    std::vector<AutoPtr<AEValueList>> rows;
    // The two DEFAULT items stand in different rows and columns, so the test fails if only the
    // first row is typed.
    rows.push_back(List({Number(u"1"), b, Text(u"'x'"), d}));
    rows.push_back(List({Number(u"2"), Number(u"3"), c, Number(u"4")}));
    // CreateColumns must run before the table is moved into the insert, since the AutoPtr is empty
    // after that.
    AutoPtr<AERelationalExpr> values(
        new AEInsertionTable(AutoPtr<DSI::IColumns>(table->CreateColumns()), rows));
    AEInsert insert(std::move(table), AutoPtr<AEValueList>(), std::move(values), m_context);
    EXPECT_EQ(SQL_DECIMAL, b->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_VARCHAR, c->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, d->GetMetadata()->GetSqlType());
}

// The insertion table's columns are the targets themselves: each VALUES
// item is checked against its target, whatever expression it is, so that a
// value of a type the column takes none of is refused before anything runs.
TEST_F(AEInsertTest, InsertionTableRowsOfTypesTheirTargetsRefuseAreRefused)
{
    AutoPtr<AETable> table = Target();
    std::vector<AutoPtr<AEValueList>> rows;
    // The date stands at position 0, so its target is the INTEGER column a, which the message
    // names. The other three items fit their columns and cannot cause the error.
    rows.push_back(List({SharedPtr<AEValueExpr>(new AELiteral(PS_LT_DATE, orvel_wstring(u"2014-01-01"), false, false)),
                         Number(u"1"), Text(u"'x'"), Number(u"2")}));
    AutoPtr<AERelationalExpr> values(
        new AEInsertionTable(AutoPtr<DSI::IColumns>(table->CreateColumns()), rows));
    try
    {
        AEInsert(std::move(table), AutoPtr<AEValueList>(), std::move(values), m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleInsertType"), error.GetMessageKey());
        ASSERT_FALSE(error.GetMessageParameters().empty());
        EXPECT_EQ(orvel_wstring(u"a"), error.GetMessageParameters()[0]);
    }
}

TEST_F(AEInsertTest, CountsTypesAndDuplicates)
{
    try
    {
        AutoPtr<AETable> table = Target();
        // Columns point at the table node, so the list is built while the AutoPtr still holds it.
        // The node keeps its address when ownership moves to the insert.
        AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0)),
                                             SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 1))});
        AEInsert(std::move(table), std::move(columns), Values({Number(u"1")}), m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"InvalidNumberInsertValues"), error.GetMessageKey());
        ASSERT_EQ(2u, error.GetMessageParameters().size());
        // The number of values comes first, then the number of targets: 1 value for 2 columns.
        EXPECT_EQ(orvel_wstring(u"1"), error.GetMessageParameters()[0]);
        EXPECT_EQ(orvel_wstring(u"2"), error.GetMessageParameters()[1]);
    }
    try
    {
        // With no column list all four table columns are targets, so three values are refused and
        // the expected count in the message is 4.
        AEInsert(Target(), AutoPtr<AEValueList>(), Values({Number(u"1"), Number(u"2"), Text(u"'x'")}),
                 m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"4"), error.GetMessageParameters()[1]);
    }
    try
    {
        AutoPtr<AETable> table = Target();
        // Both entries name column 0. Two values match the two columns, so the count check passes
        // and the repeated column is what raises.
        AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0)),
                                             SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))});
        AEInsert(std::move(table), std::move(columns), Values({Number(u"1"), Number(u"2")}), m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"DuplicateInsertColumn"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"a"), error.GetMessageParameters()[0]);
    }
    try
    {
        AutoPtr<AETable> table = Target();
        AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))});
        // The same mismatch as with the insertion table, but through a column list and a table
        // constructor: both paths give the same message key.
        AEInsert(std::move(table), std::move(columns),
                 Values({SharedPtr<AEValueExpr>(
                     new AELiteral(PS_LT_DATE, orvel_wstring(u"2014-01-01"), false, false))}),
                 m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleInsertType"), error.GetMessageKey());
    }
    // A query's column of a type its target takes none of: the message names
    // the column, then the value's type.
    try
    {
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = u"s";
        definition.m_columns = {{u"day", SQL_TYPE_DATE, 0, 1}};
        // The source is a table here, so there is no literal to inspect and the type has to come
        // from the source column's metadata.
        AutoPtr<AERelationalExpr> source(
            new AETable(SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition))));
        AutoPtr<AETable> table = Target();
        AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))});
        AEInsert(std::move(table), std::move(columns), std::move(source), m_context);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleInsertType"), error.GetMessageKey());
        ASSERT_EQ(2u, error.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(u"a"), error.GetMessageParameters()[0]);
    }
}

TEST_F(AEInsertTest, ClonesNameTheirOwnTablesAndSkipTheDuplicateCheck)
{
    AutoPtr<AETable> table = Target();
    // This raw pointer stays valid after the move, because the insert owns the table and outlives
    // the checks.
    AETable* target = table.Get();
    AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0)),
                                         SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 2))});
    AEInsert insert(std::move(table), std::move(columns), Values({Number(u"1"), Text(u"'x'")}), m_context);
    EXPECT_EQ(3u, insert.GetNumChildren());
    // Each column in the list registers itself with its table, which gives two references, for a
    // and c.
    ASSERT_EQ(2u, target->GetColumnReferences().size());
    {
        // The clone lives only in this block. The count after the block shows that destroying it
        // does not remove references from the source table.
        AutoPtr<AENode> clone(insert.Clone());
        AEInsert* copy = clone->GetAsStatement()->GetAsInsert();
        AEColumn* copied = copy->GetColumnList()->GetChild(0)->GetAsValueExpr()->GetAsColumn();
        EXPECT_EQ(copy->GetLeftOperand(), copied->GetNamedRelationalExpr());
        // Both tables hold two references. Columns still registered with the source would give 4
        // there and 0 in the clone.
        EXPECT_EQ(2u, copy->GetLeftOperand()->GetColumnReferences().size());
        EXPECT_EQ(2u, target->GetColumnReferences().size());
        EXPECT_NO_THROW(copy->ValidateSemantics());
    }
    EXPECT_EQ(2u, target->GetColumnReferences().size());
    // The source is a row of literals and does not read the target table.
    EXPECT_FALSE(insert.IsTargetTableInSource());
}

TEST_F(AEInsertTest, ParametersTakeTheirTargetColumnsTypes)
{
    // The context from SetUp is replaced before any node is built, so the parameters and the
    // insert all work with the same one.
    m_context = MakeContext(u"N");
    AutoPtr<AETable> table = Target();
    SharedPtr<AEValueExpr> first(new AEParameter(1, false, m_context));
    SharedPtr<AEValueExpr> second(new AEParameter(2, false, m_context));
    // The list names c before a, the reverse of table order. Parameter 1 must therefore become a
    // nullable VARCHAR of length 10 and parameter 2 an INTEGER that is not nullable: matching
    // follows the list, not the table.
    AutoPtr<AEValueList> columns = List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 2)),
                                         SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))});
    AEInsert insert(std::move(table), std::move(columns), Values({first, second}), m_context);
    EXPECT_EQ(SQL_VARCHAR, first->GetMetadata()->GetSqlType());
    EXPECT_EQ(10, first->GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(1, first->IsNullable());
    EXPECT_EQ(SQL_INTEGER, second->GetMetadata()->GetSqlType());
    EXPECT_EQ(0, second->IsNullable());

    // Without a column list the parameters follow the table's columns.
    SharedPtr<AEValueExpr> values[4];
    for (uint16_t i = 0; i < 4; ++i)
    {
        // Parameter numbers start at 1 while the array starts at 0. The cast is needed because
        // adding to a uint16_t gives an int.
        values[i] = SharedPtr<AEValueExpr>(new AEParameter(static_cast<uint16_t>(i + 1), false, m_context));
    }
    AEInsert all(Target(), AutoPtr<AEValueList>(), Values({values[0], values[1], values[2], values[3]}),
                 m_context);
    // Index 1 is parameter 2, whose target is b, and index 3 is parameter 4, whose target is d.
    EXPECT_EQ(SQL_DECIMAL, values[1]->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, values[3]->GetMetadata()->GetSqlType());
}

TEST_F(AEInsertTest, ValidatorRefusesNodesNotMadeByCopying)
{
    AutoPtr<AETable> table = Target();
    AECloneValidator validator;
    // The validator accepts only nodes that came from a clone. An original table gives an argument
    // error and an original column a logic error, so the two cases can be told apart.
    EXPECT_THROW(table->Accept(&validator), SEInvalidArgumentException);
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 0));
    EXPECT_THROW(column->Accept(&validator), SELogicErrorException);
    // EXCEPT is refused without a look at the node, so even a null pointer gives the SQL error.
    EXPECT_THROW(validator.VisitExcept(nullptr), SESqlErrorException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
