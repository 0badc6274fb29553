/*
 * Prepares what tests of nodes and data-engine contexts need: connection properties, a context
 * made on demand, and tables, lists and literals with real types. The connection, statement and
 * engine are inherited, so the base fixture is set up before this class touches them and torn down
 * after the context is gone. The static builders use none of that state and can be called in any
 * order.
 */
#pragma once

#include <sqlext.h>

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

// A column of a typed test table: name, SQL type, length and nullability.
struct TypedColumn
{
    const char16_t* m_name;
    int16_t m_sqlType;
    uint64_t m_length;
    int32_t m_nullable;
};

// A statement with a data-engine context over connection properties 9
// (catalogs), 17 (ANSI application), 65 and 67 (maximum literal lengths),
// and tables whose columns have real types.
class AEContextFixture : public Test::SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        SetConnectionProperties(u"N", 8000, 4000);
    }

    void TearDown() override
    {
        // The context was built from raw pointers to the statement and the engine, so it goes
        // before the base fixture tears down.
        m_context.Reset();
        SqlEngineTestFixture::TearDown();
    }

    // Both limits are uint32_t, so swapped arguments would compile: maxChar goes to property 67
    // and maxBinary to 65.
    void SetConnectionProperties(const char16_t* catalogs, uint32_t maxChar, uint32_t maxBinary)
    {
        m_connection->SetProperty(
            9, Support::AttributeData::MakeNewWStringAttributeData(Support::orvel_wstring(catalogs)));
        m_connection->SetProperty(17, Support::AttributeData::MakeNewInt32AttributeData(0));
        m_connection->SetProperty(67, Support::AttributeData::MakeNewUInt32AttributeData(maxChar));
        m_connection->SetProperty(65, Support::AttributeData::MakeNewUInt32AttributeData(maxBinary));
    }

    // A fresh context, with engine property 11 as given.
    DSIExtDataEngineContext* MakeContext(const char16_t* minimumParameterLength = u"Y")
    {
        // Set before the context is constructed, so the constructor already finds the value in
        // place.
        m_engine->SetProperty(11, Support::AttributeData::MakeNewWStringAttributeData(
                                      Support::orvel_wstring(minimumParameterLength)));
        // The fixture keeps ownership; the returned pointer is good until the next MakeContext or
        // TearDown. The new context is constructed before Reset releases the old one, so both
        // exist for a moment.
        m_context.Reset(new DSIExtDataEngineContext(m_statement.Get(), m_engine.Get()));
        return m_context.Get();
    }

    // The engine with a fresh context of its own, for query scopes.
    DSIExtSqlDataEngine* ScopeEngine()
    {
        // This context is made by the engine and is separate from m_context, which stays as it
        // was.
        m_engine->CreateContext();
        return m_engine.Get();
    }

    // The caller takes over the returned object. A length of 0 means that the factory's own length
    // for the type is kept.
    static Support::SqlTypeMetadata* MakeType(int16_t sqlType, uint64_t length)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
        if (length > 0)
        {
            type->SetLengthOrIntervalPrecision(length);
        }
        return type.Detach();
    }

    // A table whose columns carry their types, lengths and nullability, and
    // name themselves as base columns.
    static AutoPtr<TestTable> MakeTable(const std::vector<TypedColumn>& columns, const char16_t* name = u"T")
    {
        std::vector<const char16_t*> names;
        for (const TypedColumn& column : columns)
        {
            names.push_back(column.m_name);
        }
        AutoPtr<TestTable> table(new TestTable(names, name));
        for (size_t i = 0; i < columns.size(); ++i)
        {
            // Relies on the table holding one TestLiteral per name, in the order of the names; the
            // cast is not checked.
            TestLiteral* column = static_cast<TestLiteral*>(table->m_columns[i].Get());
            column->SetMetadataForTest(MakeType(columns[i].m_sqlType, columns[i].m_length));
            column->GetColumnMetadata()->m_nullable = columns[i].m_nullable;
            column->GetColumnMetadata()->m_unnamed = false;
            column->GetColumnMetadata()->m_baseName = Support::orvel_wstring(columns[i].m_name);
            // Unlike MakeType, this writes a length of 0 too. The cast keeps 32 bits, so lengths
            // must stay below 4294967296.
            column->GetColumnMetadata()->m_columnLength = static_cast<uint32_t>(columns[i].m_length);
        }
        return table;
    }

    // Elements keep the order of the vector, and the list shares them with the caller's pointers
    // instead of copying them. An empty vector gives an empty list.
    static AutoPtr<AEValueList> List(std::vector<SharedPtr<AEValueExpr>> values)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (const SharedPtr<AEValueExpr>& value : values)
        {
            list->AddNode(value);
        }
        return list;
    }

    // The number is passed as text, the form in which a literal holds it, such as u"5".
    static SharedPtr<AEValueExpr> Number(const char16_t* text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_USINT, orvel_wstring(text), false, false));
    }

    static SharedPtr<AEValueExpr> Text(const char16_t* text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_CHARSTR, orvel_wstring(text), false, false));
    }

    // Null until a test calls MakeContext; SetUp does not create one.
    Support::AutoPtr<DSIExtDataEngineContext> m_context;
};

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
