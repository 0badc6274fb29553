/*
 * Checks how SqlConverterFactory picks a converter for a pair of types, and how it refuses a pair
 * that has none. Creators are planted in a TestFactory's lookup tables, and a lookup then goes
 * through the hook, the table cell and the creator found there. The recording creators leave the
 * type ids they received in the shared s_lastCall, which the fixture clears before each test.
 * Refusals are checked through ExpectNotSupported, which catches the exception and compares its
 * key, state and type names. The last tests cover replacing the process-wide factory instance and
 * creating the conversion services as new objects.
 */
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/InvalidTypeConversionException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/Conversions/TypeUtilitiesFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {
namespace {

// A converter that converts nothing; the tests only follow where it came from.
class StubConverter : public ISqlToCConverter, public ICToSqlConverter
{
public:
    // Neither conversion is called by these tests, so the null results only satisfy the
    // signatures. What matters is the object's address and whether a creator made one.
    ConversionResult* Convert(SqlData&, CDataWrapper&) override { return nullptr; }
    ConversionResult* ConvertFromC(CDataWrapper&, SqlData&) override { return nullptr; }
};

// What the last recording creator was called with.
struct CreatorCall
{
    // A running count: 0 after SetUp means that no recording creator was reached, and a difference
    // of 1 means exactly one call.
    int32_t Calls = 0;
    TDWType SourceId = TDW_SQL_NOTYPE;
    TDWType TargetId = TDW_SQL_NOTYPE;
};
// The creators are free functions with no object to keep state in, so they report through this
// shared variable.
CreatorCall s_lastCall;

// Planted in a cell, this shows two things at once: that the lookup reached the cell, and which
// metadata it handed over.
AutoPtr<ISqlToCConverter> RecordingSqlToCCreator(const SqlTypeMetadata& source,
                                                 const SqlCTypeMetadata& target)
{
    // The right-hand side is built from the old count before the assignment overwrites it, so
    // Calls goes up by one while both ids are replaced.
    s_lastCall = {s_lastCall.Calls + 1, source.GetTDWType(), target.GetTDWType()};
    return AutoPtr<ISqlToCConverter>(new StubConverter());
}

// Here the source is the C type and the target the SQL type, so SourceId holds a C id after this
// creator has run.
AutoPtr<ICToSqlConverter> RecordingCToSqlCreator(const SqlCTypeMetadata& source,
                                                 const SqlTypeMetadata& target)
{
    s_lastCall = {s_lastCall.Calls + 1, source.GetTDWType(), target.GetTDWType()};
    return AutoPtr<ICToSqlConverter>(new StubConverter());
}

// The creator of a class whose body is not built.
AutoPtr<ISqlToCConverter> UnbuiltSqlToCCreator(const SqlTypeMetadata&, const SqlCTypeMetadata&)
{
    // The cell holds a creator, but the creator yields an empty pointer. The lookup has to test
    // the result as well as the cell.
    return AutoPtr<ISqlToCConverter>();
}

AutoPtr<ISqlToSqlConverter> UnbuiltSqlToSqlCreator(const SqlTypeMetadata&, const SqlTypeMetadata&)
{
    // The SQL to SQL form of the same case: a filled cell whose creator returns no converter.
    return AutoPtr<ISqlToSqlConverter>();
}

AutoPtr<ICToSqlConverter> UnbuiltCToSqlCreator(const SqlCTypeMetadata&, const SqlTypeMetadata&)
{
    // The C to SQL form, used to show that this direction also refuses an empty result.
    return AutoPtr<ICToSqlConverter>();
}

// A factory whose cells a test sets, as a data store's derived factory may.
class TestFactory : public SqlConverterFactory
{
public:
    // Sets one cell of the flat table, replacing whatever creator it held; a null creator empties
    // the cell.
    void SetSqlToC(TDWType source, TDWType target, SqlToCConverterCreator creator)
    {
        // Cells lie row by row, one row of TDW_TYPE_COUNT cells for each source: source 2 and
        // target 3 give cell 2 * TDW_TYPE_COUNT + 3. Both ids must be from 0 to TDW_TYPE_COUNT -
        // 1, since a larger target would land in the next source's row.
        m_sqlToCTable.Set(source * TDW_TYPE_COUNT + target, creator);
    }
    // The C type selects the row here and the SQL type the column, the reverse of SetSqlToC.
    // Swapping the arguments would still compile, because both are TDWType.
    void SetCToSql(TDWType source, TDWType target, CToSqlConverterCreator creator)
    {
        m_cToSqlTable.Set(source * TDW_TYPE_COUNT + target, creator);
    }
    // Both ids are SQL types, so only the order of the arguments tells the source from the target.
    void SetSqlToSql(TDWType source, TDWType target, SqlToSqlConverterCreator creator)
    {
        m_sqlToSqlTable.Set(source * TDW_TYPE_COUNT + target, creator);
    }

    // Answers SQL INTEGER into C CHAR itself.
    AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(SqlData& source, CDataWrapper& target,
                                                          IWarningListener* listener) override
    {
        // Stored before the pair is examined, so the listener is recorded even for a pair the hook
        // then declines.
        m_hookListener = listener;
        if ((TDW_SQL_SINTEGER == source.GetMetadata()->GetTDWType()) &&
            (TDW_C_CHAR == target.Metadata->GetTDWType()))
        {
            // The caller's AutoPtr owns the stub. The raw pointer is kept only to compare
            // addresses and dangles once that AutoPtr lets go.
            m_hookConverter = new StubConverter();
            return AutoPtr<ISqlToCConverter>(m_hookConverter);
        }
        // An empty pointer means that the hook declines, and the lookup goes on to the table.
        return AutoPtr<ISqlToCConverter>();
    }

    // Neither pointer is owned by the factory; both stay null until the hook runs and, for the
    // converter, until it answers its own pair.
    IWarningListener* m_hookListener = nullptr;
    ISqlToCConverter* m_hookConverter = nullptr;
};

// A value of an SQL type, with its metadata.
struct SqlValue
{
    // Nothing keeps a SqlValue from being changed afterwards: the tests overwrite its type id
    // through Metadata to reach ids the metadata factory was not asked for.
    explicit SqlValue(int16_t sqlType)
        : Metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0)),
          Data(SqlDataFactory::GetInstance()->MakeNewSqlData(Metadata.Get()))
    {}
    // Must be declared before Data. Members are initialized in declaration order, and Data's
    // initializer reads Metadata.Get(); in the other order it would read a pointer that is not yet
    // set.
    AutoPtr<SqlTypeMetadata> Metadata;
    AutoPtr<SqlData> Data;
};

// The lookup's refusal: key, state, component and the two type names.
void ExpectNotSupported(const std::function<void()>& lookup, const char16_t* sourceName,
                        const char16_t* targetName)
{
    // The lookup is passed as a callable so that one helper serves all three directions. A lookup
    // that returns normally reaches ADD_FAILURE, and an exception of another type leaves the
    // helper and fails the test through GoogleTest.
    try
    {
        lookup();
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidTypeConversionException& e)
    {
        EXPECT_EQ(orvel_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKey());
        EXPECT_EQ(DIAG_HY000, e.GetDiagState());
        EXPECT_EQ(3, e.GetComponentId());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
        // Fatal because the next lines index the list. The source name comes first and the target
        // name second, whichever side is the C type.
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ(orvel_wstring(sourceName), e.GetMessageParameters()[0]);
        EXPECT_EQ(orvel_wstring(targetName), e.GetMessageParameters()[1]);
    }
}

class SqlConverterFactoryTest : public ::testing::Test
{
protected:
    // s_lastCall outlives a single test, so without this reset the checks for 0 or 1 calls would
    // depend on which tests ran before.
    void SetUp() override { s_lastCall = CreatorCall(); }

    // GoogleTest builds a new fixture object for each test, so each one starts with a newly
    // constructed factory.
    TestFactory m_factory;
};

// SQL_C_DEFAULT has no cell of its own in this lookup: for an INTEGER source it is read as C
// SLONG, so the cell used is the one for SINTEGER and SLONG.
TEST_F(SqlConverterFactoryTest, CDefaultTargetIsLookedUpAsTheSourcesDefaultCType)
{
    const struct
    {
        int16_t SqlType;
        TDWType SourceId;
        TDWType DefaultCId;
    } rows[] = {
        {SQL_INTEGER, TDW_SQL_SINTEGER, TDW_C_SLONG},  {SQL_NUMERIC, TDW_SQL_NUMERIC, TDW_C_CHAR},
        {SQL_WVARCHAR, TDW_SQL_WVARCHAR, TDW_C_WCHAR}, {SQL_REAL, TDW_SQL_REAL, TDW_C_FLOAT},
        {SQL_GUID, TDW_SQL_GUID, TDW_C_GUID},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.SqlType);
        // The recording creator goes into the cell of the resolved C type, so a recorded call
        // proves that the default was resolved to that type.
        m_factory.SetSqlToC(row.SourceId, row.DefaultCId, &RecordingSqlToCCreator);
        SqlValue source(row.SqlType);
        CDataWrapper target(SQL_C_DEFAULT);
        // The count keeps growing over the rows, so each row compares with the value just before
        // its own lookup.
        const int32_t callsBefore = s_lastCall.Calls;
        AutoPtr<ISqlToCConverter> converter = m_factory.CreateSqlToCConverter(*source.Data, target, nullptr);
        EXPECT_FALSE(converter.IsNull());
        EXPECT_EQ(callsBefore + 1, s_lastCall.Calls);
        // The creator gets the metadata as passed, the C default type included.
        EXPECT_EQ(row.SourceId, s_lastCall.SourceId);
        EXPECT_EQ(TDW_C_DEFAULT, s_lastCall.TargetId);
    }
    // In the real table, the default of INTEGER reaches the class of C SLONG.
    SqlConverterFactory plain;
    // Comparing function addresses shows which converter class the cell leads to without running a
    // conversion.
    const SqlToCConverterCreator integerToLong = &SqlToCConverter<TDW_SQL_SINTEGER, TDW_C_SLONG>::Create;
    EXPECT_EQ(integerToLong, plain.GetSqlToCCreator(TDW_SQL_SINTEGER, TDW_C_SLONG));
}

// Covers several ways to have no converter: a pair whose cell the test left alone, a cell set to
// null, and a creator that returns an empty pointer. All end in the same exception.
TEST_F(SqlConverterFactoryTest, PairsWithoutABuiltConverterAreRefusedNamingBothTypes)
{
    SqlValue guid(SQL_GUID);
    CDataWrapper intervalDay(SQL_C_INTERVAL_DAY);
    ExpectNotSupported([&] { m_factory.CreateSqlToCConverter(*guid.Data, intervalDay, nullptr); },
                       u"SQL_GUID", u"SQL_C_INTERVAL_DAY");

    // A C default type is named as the default, not as the type it stood for.
    m_factory.SetSqlToC(TDW_SQL_SINTEGER, TDW_C_SLONG, nullptr);
    // The cell for SINTEGER and SLONG was just emptied, so the default target resolves to a cell
    // with no creator.
    SqlValue integer(SQL_INTEGER);
    CDataWrapper defaultTarget(SQL_C_DEFAULT);
    ExpectNotSupported([&] { m_factory.CreateSqlToCConverter(*integer.Data, defaultTarget, nullptr); },
                       u"SQL_INTEGER", u"SQL_C_DEFAULT");

    // A class whose body is not built is answered as an empty cell.
    m_factory.SetSqlToC(TDW_SQL_SINTEGER, TDW_C_DOUBLE, &UnbuiltSqlToCCreator);
    CDataWrapper doubleTarget(SQL_C_DOUBLE);
    ExpectNotSupported([&] { m_factory.CreateSqlToCConverter(*integer.Data, doubleTarget, nullptr); },
                       u"SQL_INTEGER", u"SQL_C_DOUBLE");
}

TEST_F(SqlConverterFactoryTest, TypeIdsOutsideTheTablesAreRefused)
{
    SqlValue source(SQL_INTEGER);
    CDataWrapper target(SQL_C_DEFAULT);
    // The id is overwritten directly in the metadata that the data object was made from, after
    // construction, so the value itself remains an ordinary INTEGER.
    source.Metadata->m_tdwType = TDW_SQL_NOTYPE;
    ExpectNotSupported([&] { m_factory.CreateSqlToCConverter(*source.Data, target, nullptr); }, u"SQL_NOTYPE",
                       u"SQL_C_DEFAULT");
    // A negative id would give a negative cell index (-5 * TDW_TYPE_COUNT + target), so it has to
    // be rejected before the table is read. It has no name either, hence UNKNOWN in the message.
    source.Metadata->m_tdwType = static_cast<TDWType>(-5);
    ExpectNotSupported([&] { m_factory.CreateSqlToCConverter(*source.Data, target, nullptr); }, u"UNKNOWN",
                       u"SQL_C_DEFAULT");
    // The bad id is now on the target side, which is also where a default C source gets its actual
    // type from.
    ExpectNotSupported([&] { m_factory.CreateCToSqlConverter(target, *source.Data, nullptr); },
                       u"SQL_C_DEFAULT", u"UNKNOWN");
    EXPECT_EQ(0, s_lastCall.Calls);
}

// Both cells hold the recording creator, so the call count tells whether an answer came from the
// hook or from the table.
TEST_F(SqlConverterFactoryTest, TheHookWinsForItsOwnPairOnly)
{
    m_factory.SetSqlToC(TDW_SQL_SINTEGER, TDW_C_CHAR, &RecordingSqlToCCreator);
    m_factory.SetSqlToC(TDW_SQL_SINTEGER, TDW_C_SLONG, &RecordingSqlToCCreator);
    SqlValue source(SQL_INTEGER);
    CDataWrapper text(SQL_C_CHAR);
    // A made-up address: the hook stores the pointer and the test compares it, but neither
    // dereferences it.
    IWarningListener* const listener = reinterpret_cast<IWarningListener*>(0x10);

    AutoPtr<ISqlToCConverter> fromHook = m_factory.CreateSqlToCConverter(*source.Data, text, listener);
    EXPECT_EQ(m_factory.m_hookConverter, fromHook.Get());
    EXPECT_EQ(listener, m_factory.m_hookListener);
    // The cell for this pair is filled, so a count of 0 shows that the hook is asked first and
    // that its answer ends the lookup.
    EXPECT_EQ(0, s_lastCall.Calls);

    CDataWrapper number(SQL_C_SLONG);
    AutoPtr<ISqlToCConverter> fromTable = m_factory.CreateSqlToCConverter(*source.Data, number, listener);
    EXPECT_FALSE(fromTable.IsNull());
    // fromHook still owns its stub at this point, so the two addresses cannot coincide through
    // reuse of freed memory.
    EXPECT_NE(m_factory.m_hookConverter, fromTable.Get());
    EXPECT_EQ(1, s_lastCall.Calls);
}

TEST_F(SqlConverterFactoryTest, CToSqlAndSqlToSqlLookups)
{
    SqlValue integer(SQL_INTEGER);
    SqlValue guid(SQL_GUID);
    CDataWrapper guidSource(SQL_C_GUID);
    // Empty cells of the two tables.
    ExpectNotSupported([&] { m_factory.CreateCToSqlConverter(guidSource, *integer.Data, nullptr); },
                       u"SQL_C_GUID", u"SQL_INTEGER");
    ExpectNotSupported([&] { m_factory.CreateSqlToSqlConverter(*guid.Data, *integer.Data, nullptr); },
                       u"SQL_GUID", u"SQL_INTEGER");

    // A creator that makes nothing is answered as an empty cell.
    SqlValue text(SQL_VARCHAR);
    m_factory.SetSqlToSql(TDW_SQL_SINTEGER, TDW_SQL_VARCHAR, &UnbuiltSqlToSqlCreator);
    ExpectNotSupported([&] { m_factory.CreateSqlToSqlConverter(*integer.Data, *text.Data, nullptr); },
                       u"SQL_INTEGER", u"SQL_VARCHAR");
    CDataWrapper longSource(SQL_C_SLONG);
    // This cell stays in place for the default-source lookup below, which resolves to the same
    // pair and is refused for the same reason.
    m_factory.SetCToSql(TDW_C_SLONG, TDW_SQL_SINTEGER, &UnbuiltCToSqlCreator);
    ExpectNotSupported([&] { m_factory.CreateCToSqlConverter(longSource, *integer.Data, nullptr); },
                       u"SQL_C_SLONG", u"SQL_INTEGER");

    // A C default source is looked up as the target's default C type, and
    // named as the default when refused.
    CDataWrapper defaultSource(SQL_C_DEFAULT);
    ExpectNotSupported([&] { m_factory.CreateCToSqlConverter(defaultSource, *integer.Data, nullptr); },
                       u"SQL_C_DEFAULT", u"SQL_INTEGER");
    // Replaces the creator that returned nothing, so the same lookup now succeeds.
    m_factory.SetCToSql(TDW_C_SLONG, TDW_SQL_SINTEGER, &RecordingCToSqlCreator);
    AutoPtr<ICToSqlConverter> converter =
        m_factory.CreateCToSqlConverter(defaultSource, *integer.Data, nullptr);
    EXPECT_FALSE(converter.IsNull());
    EXPECT_EQ(TDW_C_DEFAULT, s_lastCall.SourceId);
    EXPECT_EQ(TDW_SQL_SINTEGER, s_lastCall.TargetId);
    EXPECT_EQ(&RecordingCToSqlCreator, m_factory.GetCToSqlCreator(TDW_C_SLONG, TDW_SQL_SINTEGER));
    // The getter answers an id outside the table with null, where the Create lookups throw.
    EXPECT_EQ(nullptr, m_factory.GetCToSqlCreator(TDW_C_SLONG, TDW_SQL_NOTYPE));
}

// SetInstance changes state shared by the whole process, so the test has to leave the built-in
// factory in place again.
TEST(SqlConverterFactoryInstanceTest, StartUpReplacesTheDefaultInstance)
{
    SqlConverterFactory* const builtIn = SqlConverterFactory::GetInstance();
    ASSERT_NE(nullptr, builtIn);
    EXPECT_NE(nullptr, builtIn->GetSqlToCCreator(TDW_SQL_SINTEGER, TDW_C_SLONG));
    TestFactory* const installed = new TestFactory();
    // Ownership passes to SqlConverterFactory; installed is kept only to compare addresses.
    SqlConverterFactory::SetInstance(AutoPtr<SqlConverterFactory>(installed));
    EXPECT_EQ(installed, SqlConverterFactory::GetInstance());
    // An empty pointer brings back the built-in factory, the same object as before and not a new
    // one. It also keeps the replacement from reaching later tests.
    SqlConverterFactory::SetInstance(AutoPtr<SqlConverterFactory>());
    EXPECT_EQ(builtIn, SqlConverterFactory::GetInstance());
}

TEST(TypeUtilitiesFactoryTest, CreatesEachServiceAfresh)
{
    TypeUtilitiesFactory factory;
    AutoPtr<SqlConverterFactory> converters = factory.CreateSqlConverterFactory();
    AutoPtr<SqlDataFactory> data = factory.CreateSqlDataFactory();
    AutoPtr<SqlDataTypeUtilities> sqlUtilities = factory.CreateSqlDataTypeUtilities();
    AutoPtr<SqlTypeMetadataFactory> sqlMetadata = factory.CreateSqlTypeMetadataFactory();
    AutoPtr<SqlCDataTypeUtilities> cUtilities = factory.CreateSqlCDataTypeUtilities();
    AutoPtr<SqlCTypeMetadataFactory> cMetadata = factory.CreateSqlCTypeMetadataFactory();
    ASSERT_FALSE(converters.IsNull());
    // The product must be a separate object, because its owner here destroys it at the end of the
    // test while the shared instance lives on.
    EXPECT_NE(SqlConverterFactory::GetInstance(), converters.Get());
    // The new converter factory has its tables filled.
    EXPECT_NE(nullptr, converters->GetSqlToCCreator(TDW_SQL_CHAR, TDW_C_CHAR));
    EXPECT_FALSE(data.IsNull());
    EXPECT_NE(SqlDataFactory::GetInstance(), data.Get());
    EXPECT_FALSE(sqlUtilities.IsNull());
    EXPECT_TRUE(sqlUtilities->IsCharacter(SQL_VARCHAR));
    EXPECT_FALSE(sqlMetadata.IsNull());
    EXPECT_FALSE(cUtilities.IsNull());
    ASSERT_FALSE(cMetadata.IsNull());
    // SQL_C_LONG is the older ODBC name that does not state a sign; it maps to the signed type id.
    EXPECT_EQ(TDW_C_SLONG, cMetadata->MakeNewSqlCTypeMetadata(SQL_C_LONG)->GetTDWType());
}

} // namespace
} // namespace Support
} // namespace Orvel
