#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEColumnTest : public AEContextFixture
{};

TEST_F(AEColumnTest, AnswersFromTheReferencedColumn)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}, {u"C", SQL_VARCHAR, 30, 1}});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 1));
    EXPECT_EQ(table->m_columns[1]->GetMetadata(), column->GetMetadata());
    EXPECT_EQ(30u, column->GetColumnSize());
    EXPECT_EQ(1, column->IsNullable());
    EXPECT_EQ(orvel_wstring(u"AEColumn: \"T\".\"C\""), column->GetLogString());
    orvel_wstring name;
    column->GetName(name);
    EXPECT_EQ(orvel_wstring(u"C"), name);
}

TEST_F(AEColumnTest, ScopeRecordsAndEquality)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}});
    AutoPtr<TestTable> alias = MakeTable({{u"A", SQL_INTEGER, 0, 0}}, u"U");
    AEQueryScope scope(ScopeEngine());
    AEColumnInfo info;
    info.m_queryScope = &scope;
    info.m_namedRelationalExpr = table.Get();
    info.m_columnNumber = 0;
    SharedPtr<AEValueExpr> resolved(new AEColumn(info));
    SharedPtr<AEValueExpr> direct(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> other(new AEColumn(alias.Get(), 0));
    EXPECT_TRUE(resolved->IsEqual(direct.Get()));
    EXPECT_FALSE(resolved->IsEqual(other.Get()));
    EXPECT_EQ(&scope, resolved->GetAsColumn()->GetQueryScope());

    // A record without scope is refused for the scope constructor.
    AEColumnInfo noScope(table.Get(), 0);
    EXPECT_THROW(AEColumn{noScope}, SEInvalidArgumentException);
    EXPECT_THROW(AEColumnInfo(nullptr, 0), SEInvalidArgumentException);
    EXPECT_EQ(2u, table->GetColumnReferences().size());
}

TEST_F(AEColumnTest, ClonesRegisterAndTablesMayGoFirst)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 0));
    {
        SharedPtr<AEValueExpr> clone(static_cast<AEValueExpr*>(column->Clone()));
        EXPECT_EQ(2u, table->GetColumnReferences().size());
    }
    ASSERT_EQ(1u, table->GetColumnReferences().size());
    EXPECT_EQ(column.Get(), table->GetColumnReferences()[0]);

    AutoPtr<TestTable> other = MakeTable({{u"B", SQL_INTEGER, 0, 0}}, u"U");
    column->GetAsColumn()->Repoint(other.Get());
    EXPECT_TRUE(table->GetColumnReferences().empty());
    EXPECT_EQ(1u, other->GetColumnReferences().size());
    other.Reset();
    EXPECT_FALSE(column->GetAsColumn()->IsRegistered());
}

TEST_F(AEColumnTest, CatalogSupportReadsPropertyNine)
{
    EXPECT_FALSE(MakeContext()->IsCatalogSupported());
    SetConnectionProperties(u"Y", 8000, 4000);
    m_connection->SetProperty(22, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"cat")));
    EXPECT_TRUE(MakeContext()->IsCatalogSupported());
    SetConnectionProperties(u"", 8000, 4000);
    EXPECT_FALSE(MakeContext()->IsCatalogSupported());
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
