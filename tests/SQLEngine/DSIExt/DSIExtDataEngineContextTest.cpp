/*
 * Checks the data engine context and the helpers reached through it: name resolution, the
 * read-only check, engine properties, type lookup, the column factory, cancellation and the custom
 * behavior provider. The fixture fills connection properties and a type information source, and
 * each test changes what it needs before it asks the engine for a context. That order matters,
 * because a context keeps values from the time it was made. Expected failures are compared by
 * message key through ExpectKey. The last test records the calls that fill a provider to fix their
 * order.
 */
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>

#include "DSI/Client/DSIMetadataTableID.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;

// Every standard type, as the engine describes it.
class StandardTypes : public DSIExtTypeInfoMetadataSource
{
public:
    using DSIExtTypeInfoMetadataSource::DSIExtTypeInfoMetadataSource;

protected:
    // Gives the same answer for every row, so no type is held back from the name lookup and the
    // column factory.
    int32_t PrepareType(DSIExtTypeInfoRow&) override { return TYPE_INFO_REPORT; }
};

class DSIExtDataEngineContextTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        // Starting values for every test. A test that overrides one must do so before calling
        // Context() if the new value is to count.
        Set(9, u"Y");
        Set(22, u"current");
        Set(99, u"schema");
        Set(40, u"N");
        m_connection->SetProperty(16, AttributeData::MakeNewUInt32AttributeData(0));
        m_connection->SetProperty(17, AttributeData::MakeNewInt32AttributeData(0));
        // Supplies the type information whichever table is asked for; the first argument is
        // ignored. Capturing this is enough, since the engine belongs to the fixture.
        m_engine->m_sourceFactory = [this](int32_t, const DSI::DSIMetadataRestrictions& restrictions) {
            return AutoPtr<DSI::DSIMetadataSource>(
                new StandardTypes(restrictions, m_engine->IsOdbc3Behavior()));
        };
    }

    void Set(int32_t id, const char16_t* value)
    {
        m_connection->SetProperty(id, AttributeData::MakeNewWStringAttributeData(orvel_wstring(value)));
    }

    // Makes a new context on each call and does not reuse the last one. A test that needs an older
    // context after calling this again must Retain() it first.
    DSIExtDataEngineContext* Context() { return m_engine->CreateContext(); }

    // Catches only SESqlErrorException, so an exception of another type escapes and fails the test
    // by itself. If nothing is thrown, the failure message shows the key that was expected.
    static void ExpectKey(const char16_t* key, const std::function<void()>& call)
    {
        try
        {
            call();
            ADD_FAILURE() << orvel_wstring(key).ToAnsiString();
        }
        catch (const SESqlErrorException& error)
        {
            EXPECT_EQ(orvel_wstring(key), error.GetMessageKey());
        }
    }
};

TEST_F(DSIExtDataEngineContextTest, CatalogAndSchemaResolution)
{
    orvel_wstring catalog;
    orvel_wstring schema(u"x");
    // With catalogs and without schemas a lone qualifier is a catalog.
    Set(99, u"");
    DSIExtDataEngineContext* context = Context();
    // Both names are passed in and changed in place: x arrives as the schema and leaves as the
    // catalog, with the schema set to null.
    context->ResolveCatalogAndSchema(catalog, schema, false);
    EXPECT_EQ(orvel_wstring(u"x"), catalog);
    EXPECT_TRUE(schema.IsNull());

    // An unqualified name takes the current catalog as it was at creation.
    catalog = orvel_wstring();
    schema = orvel_wstring();
    Set(22, u"later");
    context->ResolveCatalogAndSchema(catalog, schema, true);
    EXPECT_EQ(orvel_wstring(u"current"), catalog);

    // Neither catalogs nor schemas.
    Set(9, u"N");
    // A new context is needed because the earlier one was made while catalogs were still
    // supported.
    context = Context();
    catalog = orvel_wstring(u"c");
    schema = orvel_wstring();
    ExpectKey(u"CatalogNotSupported", [&] { context->ResolveCatalogAndSchema(catalog, schema, false); });
    // Both names are set again because the call may change them, and with only the schema given
    // the error can come from nothing else.
    catalog = orvel_wstring();
    schema = orvel_wstring(u"s");
    ExpectKey(u"SchemaNotSupported", [&] { context->ResolveCatalogAndSchema(catalog, schema, false); });
    EXPECT_FALSE(context->IsCatalogSupported());
}

TEST_F(DSIExtDataEngineContextTest, WritesThroughReadOnlySourcesAreRefused)
{
    EXPECT_NO_THROW(Context()->CheckWritable(orvel_wstring(u"INSERT")));
    // Only the exact capital Y makes the source read-only; a small y still allows writing.
    Set(40, u"y");
    EXPECT_NO_THROW(Context()->CheckWritable(orvel_wstring(u"INSERT")));
    Set(40, u"Y");
    ExpectKey(u"InvalidOpDriverReadOnly", [&] { Context()->CheckWritable(orvel_wstring(u"INSERT")); });
    // Put back so that the next refusal can come only from property 16, which blocks writes by
    // itself.
    Set(40, u"N");
    m_connection->SetProperty(16, AttributeData::MakeNewUInt32AttributeData(1));
    ExpectKey(u"InvalidOpDriverReadOnly", [&] { Context()->CheckWritable(orvel_wstring(u"DELETE")); });
}

TEST_F(DSIExtDataEngineContextTest, PropertiesAndTypeNames)
{
    // Must come before Context(). Here a small y does count as yes, unlike the read-only property
    // in the test above.
    m_engine->SetProperty(0, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"y")));
    DSIExtDataEngineContext* context = Context();
    EXPECT_TRUE(context->IsTreatNullAsEmpty());
    EXPECT_TRUE(context->IsUnicodeApplication());
    try
    {
        context->GetEngineProperty(14);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        // The error names the property that was not found by its number, written as text.
        EXPECT_EQ(orvel_wstring(u"14"), error.GetMessageParameters()[0]);
    }
    EXPECT_EQ(SQL_VARCHAR, context->GetSqlTypeFromTypeName(orvel_wstring(u"varchar")));
    // An unknown type name gives 0 and no exception, so callers have to check for it.
    EXPECT_EQ(0, context->GetSqlTypeFromTypeName(orvel_wstring(u"nosuchtype")));
    // The engine keeps hold of the context it created last.
    EXPECT_EQ(context, m_engine->GetContext());
}

// A context keeps the engine's properties as they were when it was made: a
// later change, through SetProperty or through the value GetProperty hands
// out, reaches only contexts made after it.
TEST_F(DSIExtDataEngineContextTest, ContextsKeepThePropertiesOfTheirTime)
{
    m_engine->SetProperty(0, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"N")));
    DSIExtDataEngineContext* first = Context();
    // The next Context() makes the engine replace this one, so without a reference of its own the
    // test would read a deleted object below.
    first->Retain();
    m_engine->SetProperty(0, AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"Y")));
    DSIExtDataEngineContext* second = Context();
    second->Retain();
    *m_engine->GetProperty(0)->GetWStringValue() = orvel_wstring(u"X");
    // The third context sees X because the line above wrote through the pointer into the engine's
    // own value. The second must still read Y, which it could not if contexts shared that value
    // instead of copying it.
    DSIExtDataEngineContext* third = Context();
    EXPECT_EQ(orvel_wstring(u"N"), *first->GetEngineProperty(0)->GetWStringValue());
    EXPECT_EQ(orvel_wstring(u"Y"), *second->GetEngineProperty(0)->GetWStringValue());
    EXPECT_EQ(orvel_wstring(u"X"), *third->GetEngineProperty(0)->GetWStringValue());
    EXPECT_FALSE(first->IsTreatNullAsEmpty());
    EXPECT_TRUE(second->IsTreatNullAsEmpty());
    // Balances the two Retain() calls. The third context was not retained and stays with the
    // engine as its current one.
    first->Release();
    second->Release();
}

TEST_F(DSIExtDataEngineContextTest, ColumnFactoryChecksTypeParameters)
{
    IColumnFactory* factory = Context()->GetCustomBehaviorProvider()->GetColumnFactory();
    // The type information names each type as its metadata does.
    auto create = [&](int16_t sqlType, std::vector<orvel_wstring> parameters) {
        const orvel_wstring name = (0 == sqlType) ? orvel_wstring(u"NOSUCHTYPE")
                                                  : Support::SqlTypeMetadataFactory::GetInstance()
                                                        ->MakeNewSqlTypeMetadata(sqlType, false, 0)
                                                        ->m_typeName;
        // The final 1 is the nullability that the first created column is checked for.
        return factory->CreateColumn(orvel_wstring(u"c"), orvel_wstring(u"s"), orvel_wstring(u"t"),
                                     orvel_wstring(u"col"), name, parameters, 1);
    };
    // The single VARCHAR parameter is the length; DECIMAL takes precision then scale, and
    // TIMESTAMP takes its precision.
    AutoPtr<DSI::IColumn> column = create(SQL_VARCHAR, {orvel_wstring(u"20")});
    EXPECT_EQ(SQL_VARCHAR, column->GetMetadata()->GetSqlType());
    EXPECT_EQ(20, column->GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(1, column->IsNullable());
    column = create(SQL_DECIMAL, {orvel_wstring(u"10"), orvel_wstring(u"2")});
    EXPECT_EQ(10, column->GetMetadata()->m_precision);
    EXPECT_EQ(2, column->GetMetadata()->m_scale);
    column = create(SQL_TYPE_TIMESTAMP, {orvel_wstring(u"3")});
    EXPECT_EQ(3, column->GetMetadata()->m_precision);
    EXPECT_NO_THROW(create(SQL_INTEGER, {}));
    // One parameter too many for each type: VARCHAR accepts one, DECIMAL two and DATE none.
    ExpectKey(u"InvalidNumberTypeParameters", [&] {
        create(SQL_VARCHAR, {orvel_wstring(u"20"), orvel_wstring(u"2")});
    });
    ExpectKey(u"InvalidNumberTypeParameters", [&] {
        create(SQL_DECIMAL, {orvel_wstring(u"1"), orvel_wstring(u"2"), orvel_wstring(u"3")});
    });
    ExpectKey(u"InvalidNumberTypeParameters", [&] { create(SQL_TYPE_DATE, {orvel_wstring(u"3")}); });
    // Values that do not fit their field are refused, never wrapped.
    ExpectKey(u"InvalidNumberTypeParameters", [&] { create(SQL_DECIMAL, {orvel_wstring(u"65536")}); });
    // The 65536 above is one more than an unsigned 16-bit field can hold and would wrap to 0
    // there. A negative number and text that is no number give the same key as a wrong count.
    ExpectKey(u"InvalidNumberTypeParameters", [&] { create(SQL_VARCHAR, {orvel_wstring(u"-1")}); });
    ExpectKey(u"InvalidNumberTypeParameters", [&] { create(SQL_VARCHAR, {orvel_wstring(u"abc")}); });
    // An unknown type has its own key, different from that of bad parameters.
    ExpectKey(u"InvalidSqlDataTypeSpecified", [&] { create(0, {}); });
}

TEST_F(DSIExtDataEngineContextTest, ExecutorContextCancelAndColumnReferences)
{
    DSIExtExecutorContext executorContext(Context(), nullptr);
    // True means the operation may go on. Cancellation is reported by an exception and not by
    // false.
    EXPECT_TRUE(CheckOperationCanceled(executorContext.IsCanceled()));
    executorContext.SetCanceled(true);
    try
    {
        CheckOperationCanceled(executorContext.IsCanceled());
        FAIL();
    }
    catch (const SESqlEngineException& error)
    {
        // HY008 is the standard ODBC state for a canceled operation.
        EXPECT_EQ(Support::DIAG_HY008, error.GetDiagState());
        EXPECT_EQ(orvel_wstring(u"OperationCanceled"), error.GetMessageKey());
    }
    int dummy = 0;
    // The address of an int is enough here as long as the pointer is only stored and tested, never
    // dereferenced.
    executorContext.SetCurrentStatement(reinterpret_cast<AEStatement*>(&dummy));
    // Setting a statement while one is current is refused, even when it is the same one.
    EXPECT_THROW(executorContext.SetCurrentStatement(reinterpret_cast<AEStatement*>(&dummy)),
                 SEInvalidArgumentException);
    // Null is accepted while a statement is set. It also drops the address of dummy, which is
    // destroyed before executorContext.
    executorContext.SetCurrentStatement(nullptr);

    TestTableDefinition definition;
    definition.m_name = u"t";
    definition.m_columns = {{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_INTEGER, 0, 1}};
    Support::SharedPtr<DSIExtResultSet> store(new TestTable(definition));
    // The column below points at this stack object. Being declared later, it is destroyed earlier
    // and does not outlive its table.
    AETable table(store);
    Support::SharedPtr<AEValueExpr> column(new AEColumn(&table, 1));
    DSIExtColumnReference reference;
    EXPECT_TRUE(GetColumnReference(column.Get(), reference));
    EXPECT_EQ(store.Get(), reference.m_table.Get());
    // The index counts from zero, so 1 is column b.
    EXPECT_EQ(1, reference.m_columnIndex);
}

// Records the order in which the context fills it.
class RecordingProvider : public DSIExtCustomBehaviorProvider
{
public:
    // Keeps a reference to the caller's list, which therefore has to outlive the provider.
    explicit RecordingProvider(std::vector<std::string>& calls) : m_calls(calls) {}

    // Records the call first and then runs the base version, which does the real setup. Without
    // that the provider would lack this part; the other overrides work the same way.
    void InitializeCellComparatorFactory() override
    {
        m_calls.push_back("cell comparators");
        DSIExtCustomBehaviorProvider::InitializeCellComparatorFactory();
    }
    void InitializeCoercionHandler() override
    {
        m_calls.push_back("coercion");
        DSIExtCustomBehaviorProvider::InitializeCoercionHandler();
    }
    void InitializeColumnFactory(DSIExtSqlDataEngine* engine) override
    {
        m_calls.push_back("columns");
        DSIExtCustomBehaviorProvider::InitializeColumnFactory(engine);
    }
    void InitializeFunctorFactory() override
    {
        m_calls.push_back("functors");
        DSIExtCustomBehaviorProvider::InitializeFunctorFactory();
    }

private:
    std::vector<std::string>& m_calls;
};

class RecordingEngine : public TestSqlDataEngine
{
public:
    RecordingEngine(DSI::IStatement* statement, std::vector<std::string>& calls)
        : TestSqlDataEngine(statement), m_calls(calls)
    {}

    // Creating a context calls this, which is how the recording provider gets in without any
    // change to the context.
    AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override
    {
        return AutoPtr<DSIExtCustomBehaviorProvider>(new RecordingProvider(m_calls));
    }

private:
    std::vector<std::string>& m_calls;
};

TEST_F(DSIExtDataEngineContextTest, ProviderIsFilledInOrderAndLeavesFunctorsToTheEngine)
{
    // Declared before the engine so that it is destroyed after it, since the engine and its
    // provider both refer to it.
    std::vector<std::string> calls;
    RecordingEngine engine(m_statement.Get(), calls);
    DSIExtCustomBehaviorProvider* provider = engine.CreateContext()->GetCustomBehaviorProvider();
    // The whole list is compared, so a step that is missing, repeated or moved fails the test.
    EXPECT_EQ((std::vector<std::string>{"coercion", "cell comparators", "functors", "columns"}), calls);

    IFunctorFactory* functors = provider->GetFunctorFactory();
    // Asserted because the pointer is used below. The factory itself exists even though it makes
    // no functors.
    ASSERT_NE(nullptr, functors);
    AutoPtr<Support::SqlTypeMetadata> integer =
        Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_INTEGER, false, 0);
    Support::SharedPtr<DSI::ICollation> collation;
    // A null functor is the factory's way of leaving the operation to the engine. The loop checks
    // codes 0 to 3, and comparison and unary arithmetic must answer the same way.
    for (int32_t code = 0; code < 4; ++code)
    {
        EXPECT_TRUE(functors->CreateBinaryArithmeticFunctor(code, integer.Get()).IsNull());
    }
    EXPECT_TRUE(functors->CreateComparisonFunctor(0, integer.Get(), collation).IsNull());
    EXPECT_TRUE(functors->CreateUnaryArithmeticFunctor(integer.Get()).IsNull());
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
