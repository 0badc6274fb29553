// SQLProcedures and SQLProcedureColumns over the metadata helper's
// procedures, through the data engine's catalog road and on their own.

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtProcedureColumnsMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtProceduresMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Rows = std::vector<std::string>;

namespace {

orvel_wstring W(const char16_t* text)
{
    return orvel_wstring(text);
}

// The data store's type names: INTEGER listed as "int4" and then "int",
// VARCHAR as "text"; no other type.
class NamingTypeInfoSource : public DSIExtTypeInfoMetadataSource
{
public:
    explicit NamingTypeInfoSource(const DSI::DSIMetadataRestrictions& restrictions)
        : DSIExtTypeInfoMetadataSource(restrictions, true)
    {}

protected:
    int32_t PrepareType(DSIExtTypeInfoRow& row) override
    {
        if (4 == row.m_dataType)
        {
            const bool isFirst = orvel_wstring(u"int4") != row.m_typeName;
            row.m_typeName = W(isFirst ? u"int4" : u"int");
            return isFirst ? TYPE_INFO_REPEAT : TYPE_INFO_REPORT;
        }
        if (12 == row.m_dataType)
        {
            row.m_typeName = W(u"text");
            return TYPE_INFO_REPORT;
        }
        return TYPE_INFO_SKIP;
    }
};

// A metadata helper that fails on every procedure without moving on.
class StuckMetadataHelper : public DSIExtMetadataHelper
{
public:
    bool GetNextProcedure(orvel_wstring&, orvel_wstring&, orvel_wstring&) override
    {
        ++m_calls;
        throw Support::ErrorException(Support::DIAG_HY000, 101, W(u"COExecutionFailed"));
    }
    bool GetNextTable(orvel_wstring&, orvel_wstring&, orvel_wstring&) override { return false; }

    int32_t m_calls = 0;
};

DSIExtProcedureParameter Parameter(int32_t kind, uint16_t ordinal, int16_t sqlType, const char16_t* name)
{
    DSIExtProcedureParameter parameter(kind, ordinal, sqlType, W(name));
    parameter.m_nullable = 1;
    return parameter;
}

} // namespace

class DSIExtProcedureMetadataSourcesTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        DSI::DSIPropertyUtilities::SetStoredProcedureSupport(m_connection.Get(), true);
        m_engine->m_sourceFactory = [](int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions) {
            return (DSI::METADATA_TYPE_INFO == tableId)
                       ? AutoPtr<DSI::DSIMetadataSource>(new NamingTypeInfoSource(restrictions))
                       : AutoPtr<DSI::DSIMetadataSource>();
        };

        // A function: its return value (ordinal 0) and two arguments.
        DSIExtProcedureParameter text = Parameter(1, 1, 12, u"x");
        text.m_columnSize = 20;
        text.m_length = 20;
        DSIExtProcedureParameter number = Parameter(2, 2, 3, u"n");
        number.m_precision = 10;
        number.m_scale = 2;
        number.m_radix = 10;
        number.m_nullable = 0;
        SharedPtr<DSIExtProcedure> function(
            new TestProcedure({Parameter(5, 0, 4, u"ret"), text, number}, {}, true));
        // A procedure: arguments of ordinals 0 and 1, then two result sets,
        // the first without columns.
        DSIExtProcedureParameter stamp = Parameter(4, 1, 93, u"at");
        stamp.m_length = 3;
        stamp.m_precision = 3;
        stamp.m_nullable = 2;
        SharedPtr<DSIExtProcedure> procedure(new TestProcedure(
            {Parameter(1, 0, 4, u"a"), stamp},
            {{}, {{W(u"r1"), -9, 10, 1, Support::ENC_UTF32_LE}, {W(u"r2"), 8, 0, 2}}}, false));
        // No parameters and one result set of three columns.
        SharedPtr<DSIExtProcedure> results(
            new TestProcedure({}, {{{W(u"c1"), 4, 0, 0}, {W(u"c2"), 3, 0, 1}, {W(u"c3"), 91, 0, 1}}}, false));
        m_engine->m_procedures = {
            {W(u"cat"), W(u"s"), W(u"fn"), function},
            {W(u"cat"), W(u"s"), W(u"broken"), SharedPtr<DSIExtProcedure>(), W(u"COExecutionFailed")},
            // The metadata helper fails on this one.
            {W(u"cat"), W(u"s"), W(u"fail"), function},
            {W(u"cat"), W(u"s"), W(u"gone"), SharedPtr<DSIExtProcedure>()},
            {W(u"cat"), W(u"s"), W(u"proc"), procedure},
            {W(u"cat"), W(u"other"), W(u"rs"), results},
        };
    }
};

TEST_F(DSIExtProcedureMetadataSourcesTest, ProceduresThatPassTheRestrictions)
{
    // PROCEDURE_NAME|NUM_INPUT_PARAMS|NUM_OUTPUT_PARAMS|NUM_RESULT_SETS|REMARKS|PROCEDURE_TYPE
    // A procedure that fails to open and a failing helper entry are logged
    // and left out; a listed name the data store cannot open is a procedure
    // of unknown type.
    // Sorted by catalog, schema and name.
    EXPECT_EQ(
        (Rows{"rs|-1|-1|-1|NULL|1", "fn|-1|-1|-1|NULL|2", "gone|-1|-1|-1|NULL|0", "proc|-1|-1|-1|NULL|1"}),
        Catalog(DSI::METADATA_PROCEDURES, {nullptr, nullptr, nullptr}, {2, 3, 4, 5, 6, 7}));
    EXPECT_EQ((Rows{"cat|s|proc"}), Catalog(DSI::METADATA_PROCEDURES, {u"cat", u"s", u"p%"}, {0, 1, 2}));
    EXPECT_EQ((Rows{"rs"}), Catalog(DSI::METADATA_PROCEDURES, {nullptr, u"OTHER", nullptr}, {2}, true));
    EXPECT_TRUE(Catalog(DSI::METADATA_PROCEDURES, {nullptr, u"s", u"r%"}, {2}).empty());
}

TEST_F(DSIExtProcedureMetadataSourcesTest, ParametersThenResultColumns)
{
    // PROCEDURE_NAME|COLUMN_NAME|COLUMN_TYPE|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|DECIMAL_DIGITS|
    // NUM_PREC_RADIX|NULLABLE|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|ORDINAL_POSITION|
    // IS_NULLABLE|IS RESULT SET COLUMN|USER_DATA_TYPE
    // Sorted by catalog, schema and procedure name, each procedure's rows
    // in the order the source gives them.
    const Rows expected = {
        "rs|c1|3|4|int|10|4|NULL|NULL|0|4|NULL|NULL|1|NO|1|0",
        "rs|c2|3|3|SQL_DECIMAL|38|40|0|10|1|3|NULL|NULL|2|YES|1|0",
        "rs|c3|3|91|SQL_TYPE_DATE|10|6|NULL|NULL|1|9|1|NULL|3|YES|1|0",
        // The return value is never NULL; with it first, ordinals count from 0.
        "fn|ret|5|4|int|0|4|NULL|NULL|0|4|NULL|NULL|0|NO|0|0",
        "fn|x|1|12|text|0|80|NULL|NULL|1|12|NULL|80|1|YES|0|0",
        "fn|n|2|3|SQL_DECIMAL|10|12|2|10|0|3|NULL|NULL|2|NO|0|0",
        // Without a return value ordinals count from 1.
        "proc|a|1|4|int|0|4|NULL|NULL|1|4|NULL|NULL|1|YES|0|0",
        "proc|at|4|93|SQL_TYPE_TIMESTAMP|3|16|3|NULL|2|9|3|NULL|2||0|0",
        // The first result set has no columns; the second has two.
        "proc|r1|3|-9|SQL_WVARCHAR|10|40|NULL|NULL|1|-9|NULL|40|1|YES|1|0",
        "proc|r2|3|8|SQL_DOUBLE|15|8|NULL|2|2|8|NULL|NULL|2||1|0",
    };
    EXPECT_EQ(expected, Catalog(DSI::METADATA_PROCEDURE_COLUMNS, {nullptr, nullptr, nullptr, nullptr},
                                {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20}));
    // The column-name argument is applied by the result.
    EXPECT_EQ((Rows{"fn|ret", "proc|r1", "proc|r2"}),
              Catalog(DSI::METADATA_PROCEDURE_COLUMNS, {nullptr, nullptr, nullptr, u"r%"}, {2, 3}));
}

TEST_F(DSIExtProcedureMetadataSourcesTest, SourcesOnTheirOwn)
{
    EXPECT_THROW(DSIExtProceduresMetadataSource({}, m_engine->CreateMetadataHelper(), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(DSIExtProcedureColumnsMetadataSource({}, m_engine->CreateMetadataHelper(), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(DSIExtProcedureColumnsMetadataSource({}, AutoPtr<DSIExtMetadataHelper>(), m_engine.Get()),
                 SEInvalidArgumentException);

    DSIExtProcedureColumnsMetadataSource columns({{DSI::TAG_PROCEDURE_NAME, W(u"RS")}},
                                                 m_engine->CreateMetadataHelper(), m_engine.Get());
    EXPECT_THROW(columns.Move(1, 0), DSI::DSIException);
    EXPECT_EQ((Rows{"rs|c1|NULL", "rs|c2|NULL", "rs|c3|NULL"}),
              ReadMetadataSource(columns,
                                 {DSI::TAG_PROCEDURE_NAME, DSI::TAG_COLUMN_NAME, DSI::TAG_IS_NULLABLE_BIT}));
    EXPECT_FALSE(columns.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(-9);
    EXPECT_THROW(columns.GetMetadata(DSI::TAG_TABLE_TYPE, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);

    DSIExtProceduresMetadataSource procedures({}, m_engine->CreateMetadataHelper(), m_engine.Get());
    ASSERT_TRUE(procedures.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_THROW(procedures.GetMetadata(DSI::TAG_COLUMN_NAME, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
    procedures.CloseCursor();
    EXPECT_THROW(procedures.Move(3, 0), DSI::DSIException);

    // A helper stuck on one entry ends the listing with its error instead of
    // looping for ever.
    StuckMetadataHelper* stuck = new StuckMetadataHelper();
    DSIExtProceduresMetadataSource stuckSource({}, AutoPtr<DSIExtMetadataHelper>(stuck), m_engine.Get());
    EXPECT_THROW(stuckSource.Move(DSI::DIRECTION_NEXT, 0), Support::ErrorException);
    EXPECT_EQ(100, stuck->m_calls);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
