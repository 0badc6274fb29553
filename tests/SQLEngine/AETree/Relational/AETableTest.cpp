/*
 * Checks how a table node resolves column names, takes derived column names, is cloned and has its
 * stored table swapped, then covers dummy tables, table constructors and iteration over the
 * columns of several tables. Most cases start from one three-column table whose first two column
 * names differ only in case, which the quoted and unquoted lookups depend on. A lookup reports its
 * hit through an AEColumnInfo holding the table node and the column's position. The cases build
 * their own nodes and share no state.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include "SQLEngine/AEProcessor/AEBuilder/AEColumnIterator.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// Catalog and schema are the same for each stored table; the fully qualified lookup and the log
// string checked below rely on these values.
SharedPtr<DSIExtResultSet> StoreTable(const char16_t* name, std::vector<Test::TestColumn> columns)
{
    Test::TestTableDefinition definition;
    definition.m_catalog = u"cat";
    definition.m_schema = u"sch";
    definition.m_name = name;
    definition.m_columns = std::move(columns);
    return SharedPtr<DSIExtResultSet>(new Test::TestTable(definition));
}

// Positions are Col 0, col 1 and z 2. Without an alias the table answers to its own name t.
AutoPtr<AETable> Table(const char16_t* alias = nullptr)
{
    AutoPtr<AETable> table(new AETable(StoreTable(
        u"t", {{u"Col", SQL_INTEGER, 0, 1}, {u"col", SQL_VARCHAR, 5, 1}, {u"z", SQL_DOUBLE, 0, 1}})));
    if (nullptr != alias)
    {
        table->SetCorrelationName(orvel_wstring(alias));
    }
    return table;
}

AEColumnName Name(const char16_t* catalog, const char16_t* schema, const char16_t* table,
                  const char16_t* column)
{
    AEColumnName name;
    name.m_catalogName = catalog;
    name.m_schemaName = schema;
    name.m_tableName = table;
    name.m_columnName = column;
    return name;
}

TEST(AETableTest, ColumnNamesResolveAgainstAliasesAndQualifiers)
{
    AutoPtr<AETable> aliased = Table(u"x");
    AEColumnInfo info;
    EXPECT_TRUE(aliased->FindQColumn(Name(u"", u"", u"x", u"z"), false, info));
    EXPECT_EQ(2, info.m_columnNumber);
    EXPECT_EQ(aliased.Get(), info.m_namedRelationalExpr);
    // An alias replaces the table's own name, and it cannot be combined with a schema. Both
    // lookups return false, because a qualifier that does not match may still belong to another
    // table.
    EXPECT_FALSE(aliased->FindQColumn(Name(u"", u"", u"t", u"z"), false, info));
    EXPECT_FALSE(aliased->FindQColumn(Name(u"", u"sch", u"x", u"z"), false, info));
    try
    {
        // Here the qualifier x does match this table, so a missing column is an error and not a
        // plain false. The message parameter joins qualifier and column.
        aliased->FindQColumn(Name(u"", u"", u"x", u"nosuch"), false, info);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"ColumnNotFound"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"x.nosuch"), error.GetMessageParameters()[0]);
    }
    // Unqualified: an unquoted name takes its lower-case column first, a
    // quoted one its own; a miss is not an error.
    AutoPtr<AETable> plain = Table();
    // COL in lower case is col, so position 1 wins although Col comes first in the table.
    EXPECT_TRUE(plain->FindQColumn(Name(u"", u"", u"", u"COL"), false, info));
    EXPECT_EQ(1, info.m_columnNumber);
    AEColumnName quoted = Name(u"", u"", u"", u"Col");
    quoted.m_isColumnQuoted = true;
    EXPECT_TRUE(plain->FindQColumn(quoted, false, info));
    EXPECT_EQ(0, info.m_columnNumber);
    quoted.m_columnName = orvel_wstring(u"COL");
    // A quoted name must match exactly, and COL is neither Col nor col.
    EXPECT_FALSE(plain->FindQColumn(quoted, false, info));
    EXPECT_TRUE(plain->FindQColumn(Name(u"", u"", u"", u"col"), true, info));
    EXPECT_EQ(1, info.m_columnNumber);
    EXPECT_FALSE(plain->FindQColumn(Name(u"", u"", u"", u"nosuch"), false, info));
    EXPECT_TRUE(plain->FindQColumn(Name(u"cat", u"sch", u"t", u"z"), true, info));
    // An empty column name is an invalid argument, unlike a name that is merely absent.
    EXPECT_THROW(plain->FindQColumn(Name(u"", u"", u"", u""), false, info), SEInvalidArgumentException);
    // The log string gives the full catalog, schema and table name, but only the alias when there
    // is one.
    EXPECT_EQ(orvel_wstring(u"AETable: cat.sch.t"), plain->GetLogString());
    EXPECT_EQ(orvel_wstring(u"AETable: x"), aliased->GetLogString());
}

TEST(AETableTest, DerivedColumnLists)
{
    AutoPtr<AETable> table = Table(u"x");
    try
    {
        // Two names are given for three columns. The message carries the alias, then the table's
        // column count 3, then the name count 2.
        table->SetDerivedColumnList({orvel_wstring(u"a"), orvel_wstring(u"b")}, false);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"CorrelationSpecInvalidNumColumns"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"x"), error.GetMessageParameters()[0]);
        EXPECT_EQ(orvel_wstring(u"3"), error.GetMessageParameters()[1]);
        EXPECT_EQ(orvel_wstring(u"2"), error.GetMessageParameters()[2]);
    }
    const std::vector<orvel_wstring> names = {orvel_wstring(u"a"), orvel_wstring(u"A"), orvel_wstring(u"c")};
    // The flag decides whether case tells names apart: a and A are duplicates when it is false and
    // distinct when it is true, so the same list fails here and passes on the next call.
    EXPECT_THROW(table->SetDerivedColumnList(names, false), SESqlErrorException);
    table->SetDerivedColumnList(names, true);
    orvel_wstring name;
    table->GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"A"), name);
    EXPECT_FALSE(table->GetColumn(1)->IsUnnamed());
    // Renaming leaves the metadata alone: the column now called A still has the type of the stored
    // column col.
    EXPECT_EQ(SQL_VARCHAR, table->GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_THROW(table->GetColumn(3), SEInvalidArgumentException);

    // A clone keeps the alias and answers the base names.
    AutoPtr<AENode> clone(table->Clone());
    AETable* copy = clone->GetAsRelationalExpr()->GetAsTable();
    EXPECT_EQ(orvel_wstring(u"x"), copy->GetCorrelationName());
    copy->GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"col"), name);
    // Node equality holds although only the original carries derived names, so those names take no
    // part in it.
    EXPECT_TRUE(copy->IsNodeEqual(table.Get()));

    // A replacement takes over the names.
    AETable replacement(
        StoreTable(u"t", {{u"p", SQL_INTEGER, 0, 1}, {u"q", SQL_VARCHAR, 5, 1}, {u"r", SQL_DOUBLE, 0, 1}}),
        table.Get(), -1, {});
    // The stored column at position 2 is r, but the replacement answers with c, the derived name
    // it took from the old table.
    replacement.GetColumn(2)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"c"), name);
    EXPECT_EQ(orvel_wstring(u"x"), replacement.GetCorrelationName());
}

TEST(AETableTest, ReplacingTheTableKeepsColumnPointers)
{
    AutoPtr<AETable> table = Table();
    // This pointer is taken before the swap and read after it. It must stay valid and show the new
    // type, so INTEGER becomes BIGINT without the column being fetched again.
    DSI::IColumn* column = table->GetColumn(0);
    // The new table must have as many columns as the old one; one against three is refused.
    EXPECT_THROW(table->ReplaceTable(StoreTable(u"u", {{u"only", SQL_INTEGER, 0, 1}})),
                 SEInvalidArgumentException);
    table->ReplaceTable(
        StoreTable(u"u", {{u"p", SQL_BIGINT, 0, 1}, {u"q", SQL_VARCHAR, 5, 1}, {u"r", SQL_DOUBLE, 0, 1}}));
    EXPECT_EQ(SQL_BIGINT, column->GetMetadata()->GetSqlType());
    // Updated columns are accepted only once the table is marked as an update target, so
    // SetDmlUsage has to come first.
    EXPECT_THROW(table->SetUpdatedColumns({0}), SEInvalidArgumentException);
    table->SetDmlUsage(AETable::DML_UPDATE_TARGET);
    table->SetUpdatedColumns({0, 2});
    EXPECT_EQ(2u, table->GetUpdatedColumns().size());
    EXPECT_THROW(AETable(SharedPtr<DSIExtResultSet>()), SEInvalidArgumentException);
}

TEST(AETableTest, DummyTablesConstructorsAndIteration)
{
    AEDummyTable dummy;
    AEDummyTable other;
    AutoPtr<AETable> table = Table();
    EXPECT_TRUE(dummy.IsNodeEqual(&other));
    EXPECT_FALSE(dummy.IsNodeEqual(table.Get()));
    EXPECT_EQ(0, dummy.GetColumnCount());
    // Starting from a non-null string proves that GetTableName itself sets the name to null.
    orvel_wstring name(u"x");
    dummy.GetTableName(name);
    EXPECT_TRUE(name.IsNull());

    AutoPtr<AEValueList> row(new AEValueList());
    row->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_USINT, orvel_wstring(u"1"), false, false)));
    AETableConstructor values(std::move(row));
    EXPECT_EQ(1, values.GetColumnCount());
    EXPECT_THROW(values.GetColumn(1), SEInvalidArgumentException);

    AutoPtr<AETable> two(
        new AETable(StoreTable(u"a", {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_INTEGER, 0, 1}})));
    AENamedRelationalExpr* range[] = {two.Get(), &dummy, table.Get()};
    // The end of the range is one past the last table. The tables give 2, 0 and 3 columns, so the
    // dummy is stepped over, five entries come out, and index 2 is already column 0 of the third
    // table.
    AEColumnIterator iterator(range, range + 3);
    std::vector<std::pair<AENamedRelationalExpr*, uint16_t>> seen;
    while (iterator.HasMore())
    {
        AEColumnInfo info = iterator.Next();
        seen.emplace_back(info.m_namedRelationalExpr, info.m_columnNumber);
    }
    ASSERT_EQ(5u, seen.size());
    EXPECT_EQ(std::make_pair(static_cast<AENamedRelationalExpr*>(two.Get()), uint16_t(1)), seen[1]);
    EXPECT_EQ(std::make_pair(static_cast<AENamedRelationalExpr*>(table.Get()), uint16_t(0)), seen[2]);
    // Callers must ask HasMore first, since Next raises at the end. An empty range is refused at
    // construction.
    EXPECT_THROW(iterator.Next(), SEInvalidOperationException);
    EXPECT_THROW(AEColumnIterator(range, range), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
