/*
 * Checks how a data engine answers metadata requests: which rows pass the filters built from the
 * arguments, which restrictions go down to the data store, how columns and date codes depend on
 * client kind and ODBC version, and what a failure reports. The fixture puts the environment
 * properties in place and then builds a new engine over them. A test plants source rows with
 * SetRows, asks through MakeNewMetadataResult and reads the chosen columns back as text with
 * FetchRows. Since SetEnvironment replaces the engine, a test that calls it has to plant its own
 * rows again afterwards.
 */
#include "DSI/DSIDataEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIMetadataResult.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/SchemaResultAdapter.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "tests/DSI/DSITestStatement.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SqlData;
using Support::Variant;

namespace {

TestMetadataValue T(const char16_t* text)
{
    return TestMetadataValue::Text(text);
}
TestMetadataValue I(int64_t value)
{
    return TestMetadataValue::Integer(value);
}

// Keeps one Variant per pointer, null ones included, because an argument is recognised by its
// position: for tables that is catalog, schema, table name, types.
std::vector<Variant> Arguments(const std::vector<const char16_t*>& texts)
{
    std::vector<Variant> arguments;
    for (const char16_t* text : texts)
    {
        arguments.emplace_back(text);
    }
    return arguments;
}

// A null argument leaves its column unrestricted: the tables request with four of them returns all
// four planted rows.
const char16_t* const NUL = nullptr;

} // namespace

class DSIDataEngineTest : public DSITestStatement
{
protected:
    // The base set-up has to run first, since SetEnvironment works on the environment and
    // statement it relies on. The default is client kind 0 with ODBC 3.
    void SetUp() override
    {
        DSITestStatement::SetUp();
        SetEnvironment(0, 3);
    }
    void SetEnvironment(int32_t clientKind, int32_t odbcVersion)
    {
        // Both properties are set before the engine is built, so the new engine cannot pick up
        // values of an earlier call.
        m_environment->SetProperty(DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(clientKind));
        m_environment->SetProperty(DSI_ENV_ODBC_VERSION,
                                   AttributeData::MakeNewInt32AttributeData(odbcVersion));
        m_engine.Reset(new TestDataEngine(m_statement.Get()));
        // The number in each pair tags the source column: 0 catalog, 1 schema, 2 table name, 3
        // table type. T1 and t2 differ in case on purpose, so that exact and case-blind matching
        // give different rows.
        m_engine->SetRows(METADATA_TABLES,
                          {
                              {{0, T(u"ks")}, {1, T(u"s1")}, {2, T(u"T1")}, {3, T(u"TABLE")}},
                              {{0, T(u"ks")}, {1, T(u"s1")}, {2, T(u"t2")}, {3, T(u"VIEW")}},
                              {{0, T(u"ks")}, {1, T(u"s2")}, {2, T(u"T3")}, {3, T(u"SYSTEM TABLE")}},
                              {{0, T(u"")}, {1, T(u"")}, {2, T(u"")}, {3, T(u"TABLE")}},
                          });
    }
    // Passes the backslash as pattern escape and the double quote as identifier quote. With
    // metadataId set, the arguments are read as identifiers instead of patterns.
    AutoPtr<IResult> Tables(const std::vector<const char16_t*>& arguments, bool metadataId)
    {
        return m_engine->MakeNewMetadataResult(METADATA_TABLES, Arguments(arguments), orvel_wstring(u"\\"),
                                               orvel_wstring(u"\""), metadataId);
    }

    // Replaced by every SetEnvironment call, so references obtained from the old engine must not
    // be used after it.
    AutoPtr<TestDataEngine> m_engine;
};

TEST_F(DSIDataEngineTest, TablesSelectsTheRowsItsArgumentsName)
{
    struct Case
    {
        std::vector<const char16_t*> m_arguments; // catalog, schema, table, types
        // True means identifier matching, which ignores case unless the name is quoted: t1 finds
        // T1 when this is true and nothing when it is false.
        bool m_metadataId;
        // Expected table names in the order the rows were planted, since filtering drops rows
        // without sorting them.
        std::vector<std::string> m_tables;
    };
    // Pattern matching respects case, so "T%" keeps T1 and T3 but not t2, while "_2" lets one
    // character stand before the 2 and finds t2. The type list is split at its commas, stripped of
    // quotes and compared without case: 'VIEW', 'table' keeps T1, t2 and the nameless table, but
    // not the SYSTEM TABLE row T3.
    const Case cases[] = {
        {{NUL, NUL, NUL, NUL}, false, {"T1", "t2", "T3", ""}},
        {{u"%", u"%", u"%", u"%"}, false, {"T1", "t2", "T3", ""}},
        {{u"", u"", u"", NUL}, false, {""}},
        {{NUL, u"s1", NUL, NUL}, false, {"T1", "t2"}},
        {{NUL, NUL, u"T%", NUL}, false, {"T1", "T3"}},
        {{NUL, NUL, u"_2", NUL}, false, {"t2"}},
        {{NUL, NUL, u"t1", NUL}, false, {}},
        {{NUL, NUL, NUL, u"'VIEW', 'table'"}, false, {"T1", "t2", ""}},
        {{NUL, NUL, NUL, u"SYSTEM TABLE"}, false, {"T3"}},
        {{NUL, NUL, u"t1", NUL}, true, {"T1"}},
        {{NUL, NUL, u"\"T3\"", NUL}, true, {"T3"}},
        {{u"KS", NUL, NUL, NUL}, true, {"T1", "t2", "T3"}},
        {{u"KS", NUL, NUL, NUL}, false, {}},
    };
    for (const Case& row : cases)
    {
        AutoPtr<IResult> result = Tables(row.m_arguments, row.m_metadataId);
        // Column 2 is the table name. The pointer difference prints the index of the failing case.
        EXPECT_EQ(row.m_tables, FetchRows(*result, {2})) << (row.m_arguments[2] ? "" : "") << &row - cases;
        // Past the last row the result keeps answering "no more rows".
        EXPECT_FALSE(result->Move(DIRECTION_NEXT, 0));
    }
}

TEST_F(DSIDataEngineTest, OnlyPlainNamesReachTheDataStore)
{
    // The schema holds a wildcard and the types form a list, so of three given arguments just the
    // table name is passed down. The result itself is dropped; the engine keeps the restrictions.
    Tables({NUL, u"s%", u"T1", u"TABLE"}, false);
    ASSERT_EQ(1u, m_engine->GetLastRestrictions().size());
    EXPECT_EQ(orvel_wstring(u"T1"), m_engine->GetLastRestrictions().at(TAG_TABLE_NAME));

    // With property 22 at 0 the schema pattern, table name and type are all handed down, which
    // makes three; the null catalog adds none. Local filtering would have left T1 alone, so
    // getting four rows shows that it is off.
    GetTestDriver()->SetProperty(22, AttributeData::MakeNewUInt32AttributeData(0));
    AutoPtr<IResult> result = Tables({NUL, u"s%", u"T1", u"TABLE"}, false);
    EXPECT_EQ(3u, m_engine->GetLastRestrictions().size());
    // The data store filters now: the result passes its rows on as they come.
    EXPECT_EQ(4u, FetchRows(*result, {2}).size());
}

TEST_F(DSIDataEngineTest, ColumnsThatOdbcDefinesNotNullNeverCarryNull)
{
    // These keys are source tags, not result positions: tag 15 comes out as column 4 and tag 17 as
    // column 6. The second row gives nothing but data type 91, so its other values must be filled
    // in: empty names, NULLABLE 2 for unknown, SQL_DATA_TYPE 9 as the general datetime code behind
    // 91, and position 0.
    m_engine->SetRows(METADATA_COLUMNS, {
                                            {{2, T(u"t")},
                                             {10, T(u"a")},
                                             {15, I(4)},
                                             {16, T(u"INT")},
                                             {21, I(1)},
                                             {23, I(4)},
                                             {26, I(1)},
                                             {17, I(10)}},
                                            {{15, I(91)}},
                                        });
    AutoPtr<IResult> result = m_engine->MakeNewMetadataResult(
        METADATA_COLUMNS, Arguments({NUL, NUL, NUL, NUL}), orvel_wstring(u"\\"), orvel_wstring(u"\""), false);
    // TABLE_NAME, COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, NULLABLE,
    // SQL_DATA_TYPE, ORDINAL_POSITION; COLUMN_SIZE may be NULL.
    const std::vector<std::string> expected = {"t|a|4|INT|10|1|4|1", "||91||NULL|2|9|0"};
    EXPECT_EQ(expected, FetchRows(*result, {2, 3, 4, 5, 6, 10, 13, 16}));
}

TEST_F(DSIDataEngineTest, ATableWithoutSourceGivesAnEmptyResultWithItsColumns)
{
    // No rows were planted for this table. The caller still gets a result it can describe, not an
    // exception.
    AutoPtr<IResult> result = m_engine->MakeNewMetadataResult(
        METADATA_COLUMNS, Arguments({NUL, NUL, NUL, NUL}), orvel_wstring(u"\\"), orvel_wstring(u"\""), false);
    EXPECT_EQ(19, result->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(result->Move(DIRECTION_NEXT, 0));
    // The count is reported as unknown with -1, not as 0, even though the result has no rows.
    EXPECT_EQ(-1, result->GetRowCount());
}

TEST_F(DSIDataEngineTest, TypeInfoDateCodesFollowTheApplicationsOdbcVersion)
{
    // Only the date and time codes are translated, to the numbering of the application's version:
    // 91 becomes 9 for ODBC 2, and 9 becomes 91 for ODBC 3. Codes such as 4 and -9 pass unchanged,
    // and 0, which asks for all types, gives no restriction.
    const struct
    {
        int32_t m_odbcVersion;
        const char16_t* m_argument;
        const char* m_restriction; // nullptr: none
    } rows[] = {
        {2, u"91", "9"},  {2, u"9", "9"},     {2, u"93", "11"}, {3, u"9", "91"},
        {3, u"11", "93"}, {3, u"0", nullptr}, {3, u"-9", "-9"}, {2, u"4", "4"},
    };
    for (const auto& row : rows)
    {
        // A new engine for each row keeps the restrictions of the previous row out of this check.
        SetEnvironment(0, row.m_odbcVersion);
        m_engine->MakeNewMetadataResult(METADATA_TYPE_INFO, Arguments({row.m_argument}), orvel_wstring(u"\\"),
                                        orvel_wstring(u"\""), false);
        const DSIMetadataRestrictions& restrictions = m_engine->GetLastRestrictions();
        if (nullptr == row.m_restriction)
        {
            EXPECT_TRUE(restrictions.empty()) << row.m_odbcVersion;
        }
        else
        {
            // Asserted first, so that at() is not reached when the tag is missing.
            ASSERT_EQ(1u, restrictions.count(TAG_DATA_TYPE));
            EXPECT_EQ(row.m_restriction, restrictions.at(TAG_DATA_TYPE).ToUtf8String()) << row.m_odbcVersion;
        }
    }
    // Relies on the table above ending with a version 2 row, whose engine is still in place here.
    EXPECT_FALSE(m_engine->IsOdbc3Behavior());
    SetEnvironment(0, 3);
    EXPECT_TRUE(m_engine->IsOdbc3Behavior());
    // The names stay the ODBC 3 names whatever the version.
    SetEnvironment(0, 2);
    // Column 1 was called TABLE_OWNER in ODBC 2, which makes it a good probe for the naming.
    AutoPtr<IResult> result = Tables({NUL, NUL, NUL, NUL}, false);
    orvel_wstring name;
    result->GetSelectColumns()->GetColumn(1)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"TABLE_SCHEM"), name);
}

TEST_F(DSIDataEngineTest, AFailingDataStoreLeavesNothingBehindAndIsLogged)
{
    m_engine->FailMetadataTables(u"FuncNotSupported");
    // Emptied first, so the count of 1 below belongs to this failure alone and would also expose
    // double logging.
    GetTestDriver()->GetTestLog().Clear();
    try
    {
        Tables({NUL, NUL, NUL, NUL}, false);
        ADD_FAILURE();
    }
    catch (const DSIException& exception)
    {
        // Logging formats the exception on its way through: its key is now
        // the message of that key.
        EXPECT_EQ(12010, exception.GetNativeErrorCode());
    }
    EXPECT_EQ(1u, GetTestDriver()->GetTestLog().Count("DSIDataEngine::MakeNewMetadataResult"));

    try
    {
        // No result can be made for table id 15. The id travels as the first message parameter, in
        // text form.
        m_engine->MakeNewMetadataResult(15, {}, orvel_wstring(u"\\"), orvel_wstring(u"\""), false);
        ADD_FAILURE();
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(12027, exception.GetNativeErrorCode());
        EXPECT_EQ("15", exception.GetMessageParameters().at(0).ToUtf8String());
    }
    Support::AutoVector<DSIMetadataColumn> columns;
    Support::AutoVector<IMetadataFilter> filters;
    // The lower-level factory must refuse the same id itself, even when it is given a source,
    // which passes to it by AutoPtr.
    EXPECT_THROW(m_engine->CreateMetadataResult(
                     15, {}, AutoPtr<DSIMetadataSource>(new TestMetadataSource({}, {})), columns, filters),
                 DSIException);
    EXPECT_THROW(m_engine->Prepare(orvel_wstring(u"SELECT 1")), DSIException);
}

TEST_F(DSIDataEngineTest, StatisticsHostCheckAndDirectExecution)
{
    // The program name is recognised at the end of a full path, and its case counts.
    EXPECT_TRUE(DSIDataEngine::IsNullAscOrDescHost(orvel_wstring(u"C:/Office/MSACCESS.EXE")));
    EXPECT_FALSE(DSIDataEngine::IsNullAscOrDescHost(orvel_wstring(u"C:/Office/msaccess.exe")));
    EXPECT_FALSE(m_engine->IsDirectExecution());
    m_engine->SetDirectExecution();
    EXPECT_TRUE(m_engine->IsDirectExecution());
    EXPECT_TRUE(m_engine->IsDriverProperty22Set());
}

TEST_F(DSIDataEngineTest, AdaptersOnlyForAnOleDbClientAskingByIdentifier)
{
    m_engine->SetRows(METADATA_TABLE_PRIVILEGES,
                      {{{2, T(u"t")}, {12, T(u"u")}, {13, T(u"SELECT")}, {14, T(u"YES")}}});
    // Captures this and not the engine, so after SetEnvironment it works on the new one.
    const auto make = [this](int32_t tableId, bool metadataId) {
        return m_engine->MakeNewMetadataResult(tableId, Arguments({NUL, NUL, NUL, NUL}), orvel_wstring(u"\\"),
                                               orvel_wstring(u"\""), metadataId);
    };
    // Asking by identifier is not enough: client kind 0 still gets the plain result.
    EXPECT_NE(nullptr, dynamic_cast<DSIMetadataResult*>(make(METADATA_TABLE_PRIVILEGES, true).Get()));

    SetEnvironment(CLIENT_KIND_OLE_DB, 3);
    // Planted again because the engine before it held the earlier rows.
    m_engine->SetRows(METADATA_TABLE_PRIVILEGES,
                      {{{2, T(u"t")}, {12, T(u"u")}, {13, T(u"SELECT")}, {14, T(u"YES")}}});
    AutoPtr<IResult> plain = make(METADATA_TABLE_PRIVILEGES, false);
    EXPECT_NE(nullptr, dynamic_cast<DSIMetadataResult*>(plain.Get()));
    orvel_wstring name;
    plain->GetSelectColumns()->GetColumn(0)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"GRANTOR"), name); // the OLE DB layout
    // The tables request stays unadapted even for an OLE DB client asking by identifier.
    EXPECT_NE(nullptr, dynamic_cast<DSIMetadataResult*>(make(METADATA_TABLES, true).Get()));
    AutoPtr<IResult> adapted = make(METADATA_TABLE_PRIVILEGES, true);
    ASSERT_NE(nullptr, dynamic_cast<SchemaResultAdapter*>(adapted.Get()));
    // The adapter changes values as well as the class: the planted "YES" comes out as 1.
    EXPECT_EQ(std::vector<std::string>{"u|t|SELECT|1"}, FetchRows(*adapted, {1, 4, 5, 6}));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
