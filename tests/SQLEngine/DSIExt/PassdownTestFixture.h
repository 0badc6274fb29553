#pragma once

#include <sqlext.h>

#include <string>
#include <vector>

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"
#include "SQLEngine/DSIExt/DSIExtLiteralValue.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace PassdownTest {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;

// "name.column" of a column reference, "-" for none.
inline std::string Describe(const DSIExtColumnReference& column)
{
    if (column.m_table.IsNull())
    {
        return "-";
    }
    orvel_wstring name;
    column.m_table->GetTableName(name);
    return name.ToString(Support::ENC_UTF8) + "." + std::to_string(column.m_columnIndex);
}

// The literal's text, with "-" in front when negated.
inline std::string Describe(const DSIExtLiteralValue& value)
{
    return (value.m_isNegated ? "-" : "") + value.m_literal->GetLiteralValue().ToString(Support::ENC_UTF8);
}

// Hand-built trees over data-store tables for the pass-down handlers: a
// context, tables of INTEGER columns a and b and a VARCHAR(10) column c,
// and short makers of the nodes the handlers analyse.
class PassdownTestFixture : public AETreeTest::AEContextFixture
{
protected:
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_context = MakeContext();
    }

    static AutoPtr<AETable> MakeTable(const char16_t* name = u"t")
    {
        SQLEngine::Test::TestTableDefinition definition;
        definition.m_name = name;
        definition.m_columns = {
            {u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_INTEGER, 0, 1}, {u"c", SQL_VARCHAR, 10, 1}};
        return AutoPtr<AETable>(
            new AETable(SharedPtr<DSIExtResultSet>(new SQLEngine::Test::TestTable(definition))));
    }

    static SharedPtr<AEValueExpr> Col(AETable* table, uint16_t column)
    {
        return SharedPtr<AEValueExpr>(new AEColumn(table, column));
    }

    static SharedPtr<AEValueExpr> Neg(SharedPtr<AEValueExpr> value)
    {
        return SharedPtr<AEValueExpr>(new AENegate(value));
    }

    SharedPtr<AEValueExpr> Param(uint16_t number)
    {
        return SharedPtr<AEValueExpr>(new AEParameter(number, false, m_context));
    }

    AutoPtr<AEBooleanExpr> Compare(SEComparisonType op, SharedPtr<AEValueExpr> left,
                                   SharedPtr<AEValueExpr> right)
    {
        return AutoPtr<AEBooleanExpr>(new AEComparison(m_context, op, List({left}), List({right})));
    }

    DSIExtDataEngineContext* m_context = nullptr;
};

} // namespace PassdownTest
} // namespace SQLEngine
} // namespace Orvel
