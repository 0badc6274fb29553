/*
 * Runs a type-information source whose PrepareType is a lambda supplied by each test. The TypeInfo
 * helper installs a factory on the fixture's engine, asks the catalog road for METADATA_TYPE_INFO
 * and gets back the requested cells joined by '|'. What the lambda returns decides whether a
 * standard type is left out, reported or offered again, and user data types follow the standard
 * ones. The last test builds the source without the engine to check cursor moves, unknown tags and
 * type codes out of range.
 */
#include <algorithm>
#include "SQLEngine/DSIExt/Metadata/DSIExtTypeInfoMetadataSource.h"

#include <gtest/gtest.h>

#include <functional>

#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/InvalidOperationException.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

// A store whose PrepareType is a function of the test; user data types
// (when listed) are named "user<id>".
class TestTypeInfoSource : public DSIExtTypeInfoMetadataSource
{
public:
    // Returns 0 to leave the type out, 1 to report the row, or 2 to report it and be called again
    // for the same type with the changed row.
    typedef std::function<int32_t(DSIExtTypeInfoRow&)> Prepare;

    TestTypeInfoSource(const DSI::DSIMetadataRestrictions& restrictions, bool odbc3, Prepare prepare,
                       std::vector<uint16_t> userTypes, bool fillsUserTypes)
        : DSIExtTypeInfoMetadataSource(restrictions, odbc3), m_prepare(std::move(prepare)),
          m_fillsUserTypes(fillsUserTypes)
    {
        // Assigned in the body because the list is a member of the base class, which a derived
        // class's initializer list cannot name.
        m_userDataTypes = std::move(userTypes);
    }

    // Lets a test ask for a standard row by type code directly, including codes that the listing
    // does not produce.
    static void BuildStandardRowForTest(int16_t sqlType, DSIExtTypeInfoRow& row)
    {
        BuildStandardRow(sqlType, row);
    }

protected:
    int32_t PrepareType(DSIExtTypeInfoRow& row) override { return m_prepare(row); }
    void InitializeUserDataType(uint16_t id, DSIExtTypeInfoRow& row) override
    {
        // Falling back to the base stands for a store that lists user data types without filling
        // them; the base is expected to throw InvalidOperationException, so the lines below are
        // not reached.
        if (!m_fillsUserTypes)
        {
            DSIExtTypeInfoMetadataSource::InitializeUserDataType(id, row);
        }
        row.Reset();
        row.m_dataType = 12;
        row.m_typeName = orvel_wstring::FromAscii("user" + std::to_string(id));
        // This id comes back as result column 19, which is how the test tells "user7|7" from
        // "user9|9".
        row.m_userDataType = static_cast<int16_t>(id);
    }

private:
    Prepare m_prepare;
    bool m_fillsUserTypes;
};

} // namespace

class DSIExtTypeInfoMetadataSourceTest : public SqlEngineTestFixture
{
protected:
    // The type-information rows of a store, cells of the result columns given.
    Rows TypeInfo(TestTypeInfoSource::Prepare prepare, const std::vector<uint16_t>& columns,
                  std::vector<uint16_t> userTypes = {}, bool fillsUserTypes = true)
    {
        // The engine keeps this factory after TypeInfo returns, so the arguments are captured by
        // copy. A copied lambda that itself captures by reference, such as the VARCHAR counter
        // below, still updates the test's own variable.
        m_engine->m_sourceFactory = [=](int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions) {
            EXPECT_EQ(DSI::METADATA_TYPE_INFO, tableId);
            // The ODBC behavior is read when the source is created, so a SetOdbcVersion call made
            // before TypeInfo takes effect.
            return AutoPtr<DSI::DSIMetadataSource>(new TestTypeInfoSource(
                restrictions, m_engine->IsOdbc3Behavior(), prepare, userTypes, fillsUserTypes));
        };
        // 0 is SQL_ALL_TYPES in ODBC, so the request is not limited to one type.
        return Catalog(DSI::METADATA_TYPE_INFO, {u"0"}, columns);
    }

    // Result columns of SQLGetTypeInfo.
    enum : uint16_t
    {
        // Positions count from 0, one less than the column numbers of ODBC: DATA_TYPE is column 2
        // there and 1 here.
        TYPE_NAME = 0,
        DATA_TYPE = 1,
        COLUMN_SIZE = 2,
        LITERAL_PREFIX = 3,
        CREATE_PARAMS = 5,
        CASE_SENSITIVE = 7,
        SEARCHABLE = 8,
        UNSIGNED_ATTRIBUTE = 9,
        AUTO_UNIQUE_VALUE = 11,
        MINIMUM_SCALE = 13,
        MAXIMUM_SCALE = 14,
        SQL_DATA_TYPE = 15,
        SQL_DATETIME_SUB = 16,
        NUM_PREC_RADIX = 17,
        INTERVAL_PRECISION = 18,
    };
};

TEST_F(DSIExtTypeInfoMetadataSourceTest, EveryStandardTypeInDataTypeOrder)
{
    const auto reportAll = [](DSIExtTypeInfoRow&) { return 1; };
    const Rows types = TypeInfo(reportAll, {DATA_TYPE});
    // The source's list, sorted by DATA_TYPE as ODBC orders the result.
    Rows expected = {"1",   "-5",  "-2",  "-7",  "3",   "8",   "6",   "-11", "4",   "103", "108", "109",
                     "110", "104", "111", "112", "105", "113", "102", "106", "101", "107", "-1",  "-4",
                     "2",   "7",   "5",   "-6",  "91",  "92",  "93",  "-3",  "12",  "-8",  "-10", "-9"};
    // The cells are text, so they are compared as numbers; as strings "103" would come before "2".
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    EXPECT_EQ(expected, types);

    SetOdbcVersion(2);
    const Rows odbc2 = TypeInfo(reportAll, {DATA_TYPE});
    // The count equals that of the ODBC 3 list: date and time codes are exchanged, not added.
    ASSERT_EQ(36u, odbc2.size());
    // The old date codes stand in for the ODBC 3 ones.
    EXPECT_NE(odbc2.end(), std::find(odbc2.begin(), odbc2.end(), "9"));
    // 11 is the ODBC 2 timestamp code and 93 the ODBC 3 one, so just one of them may appear.
    EXPECT_NE(odbc2.end(), std::find(odbc2.begin(), odbc2.end(), "11"));
    EXPECT_EQ(odbc2.end(), std::find(odbc2.begin(), odbc2.end(), "93"));
}

TEST_F(DSIExtTypeInfoMetadataSourceTest, AStoreRepeatsRenamesAndDropsTypes)
{
    // VARCHAR three times, each time seeing its own change; everything else
    // left out.
    int32_t calls = 0;
    // The prefix grows because a repeated call receives the row as the previous call left it: "v"
    // with calls at 1 returns 2, "vv" with calls at 2 returns 2, and "vvv" with calls at 3 returns
    // 1, which ends the repetition.
    const auto varcharThrice = [&calls](DSIExtTypeInfoRow& row) {
        if (12 != row.m_dataType)
        {
            return 0;
        }
        row.m_typeName =
            orvel_wstring(u"v") + (row.m_typeName.IsNull() ? orvel_wstring(u"") : row.m_typeName);
        return (++calls < 3) ? 2 : 1;
    };
    EXPECT_EQ((Rows{"vSQL_VARCHAR|12", "vvSQL_VARCHAR|12", "vvvSQL_VARCHAR|12"}), [&] {
        Rows rows = TypeInfo(varcharThrice, {TYPE_NAME, DATA_TYPE});
        for (std::string& row : rows)
        {
            // The type name comes from the type metadata; keep the test
            // independent of its exact text.
            const size_t bar = row.find('|');
            const std::string name = row.substr(0, bar);
            // Only the leading v's are kept: a name of "vv" plus the real type name gives 2 here
            // and becomes "vvSQL_VARCHAR".
            const size_t vs = name.find_first_not_of('v');
            row = name.substr(0, vs) + "SQL_VARCHAR" + row.substr(bar);
        }
        return rows;
    }());

    // All standard types left out: the user data types still follow.
    EXPECT_EQ((Rows{"user7|7", "user9|9"}),
              TypeInfo([](DSIExtTypeInfoRow&) { return 0; }, {TYPE_NAME, 19}, {7, 9}));
    // A store that lists user data types must fill them.
    EXPECT_THROW(TypeInfo([](DSIExtTypeInfoRow&) { return 0; }, {TYPE_NAME}, {7}, false),
                 Support::InvalidOperationException);
}

TEST_F(DSIExtTypeInfoMetadataSourceTest, ColumnsFollowTheirTypesNullRules)
{
    const auto reportAll = [](DSIExtTypeInfoRow& row) {
        // A store's flags that must not show where they do not apply.
        row.m_caseSensitive = true;
        // Only BIGINT gets an auto-unique flag. Its row below therefore shows 0 in that cell,
        // while INTEGER, left alone, shows NULL.
        if (-5 == row.m_dataType)
        {
            row.m_autoUniqueValue = 0;
        }
        return 1;
    };
    const Rows rows =
        TypeInfo(reportAll, {DATA_TYPE, COLUMN_SIZE, LITERAL_PREFIX, CREATE_PARAMS, CASE_SENSITIVE,
                             SEARCHABLE, UNSIGNED_ATTRIBUTE, AUTO_UNIQUE_VALUE, MINIMUM_SCALE, MAXIMUM_SCALE,
                             SQL_DATA_TYPE, SQL_DATETIME_SUB, NUM_PREC_RADIX, INTERVAL_PRECISION});
    // Searching backwards from position 0 makes this a prefix test, and the added bar keeps "1"
    // from matching the row of type 12. An absent type gives "missing", which the comparisons then
    // print.
    auto find = [&rows](const std::string& type) {
        for (const std::string& row : rows)
        {
            if (0 == row.rfind(type + "|", 0))
            {
                return row;
            }
        }
        return std::string("missing");
    };
    // DATA_TYPE|COLUMN_SIZE|PREFIX|CREATE_PARAMS|CASE|SEARCHABLE|UNSIGNED|AUTO|MIN|MAX|SQL_DATA_TYPE|SUB|RADIX|INTERVAL
    EXPECT_EQ("1|255|'|LENGTH|1|3|NULL|NULL|NULL|NULL|1|NULL|NULL|NULL", find("1"));
    EXPECT_EQ("-2|512|0x|LENGTH|0|2|NULL|NULL|NULL|NULL|-2|NULL|NULL|NULL", find("-2"));
    EXPECT_EQ("-4|2147483647|0x|LENGTH|0|2|NULL|NULL|NULL|NULL|-4|NULL|NULL|NULL", find("-4"));
    EXPECT_EQ("-5|19|NULL|NULL|0|2|0|0|0|0|-5|NULL|10|NULL", find("-5"));
    EXPECT_EQ("4|10|NULL|NULL|0|2|0|NULL|0|0|4|NULL|10|NULL", find("4"));
    // The size of a double counts bits, as radix 2 says, and an approximate type has no scales.
    EXPECT_EQ("8|53|NULL|NULL|0|2|0|NULL|NULL|NULL|8|NULL|2|NULL", find("8"));
    // SQL_DATA_TYPE holds the general datetime code 9 and the subcode tells the types apart: 3 for
    // a timestamp, 1 for a date.
    EXPECT_EQ("93|29|'|NULL|0|3|NULL|NULL|0|0|9|3|NULL|NULL", find("93"));
    EXPECT_EQ("91|10|'|NULL|0|3|NULL|NULL|NULL|NULL|9|1|NULL|NULL", find("91"));
    // Only the stable cells of NUMERIC are checked; its column size and maximum scale are left
    // open.
    const std::string numeric = find("2");
    EXPECT_EQ(0u, numeric.rfind("2|", 0)) << numeric;
    EXPECT_NE(std::string::npos, numeric.find("|precision,scale|0|2|0|NULL|0|")) << numeric;
    // An interval reports its leading precision and subcode.
    const std::string interval = find("103");
    // Interval code 103 splits into the general interval code 10 and subcode 3, with no radix.
    EXPECT_NE(std::string::npos, interval.find("|10|3|NULL|")) << interval;
    // INTERVAL_PRECISION was requested last, so it is the text after the final bar.
    EXPECT_NE("NULL", interval.substr(interval.rfind('|') + 1)) << interval;
}

TEST_F(DSIExtTypeInfoMetadataSourceTest, TheSourceRefusesWhatItDoesNotHave)
{
    TestTypeInfoSource source(
        DSI::DSIMetadataRestrictions(), true, [](DSIExtTypeInfoRow&) { return 1; }, {}, true);
    // The refused direction does not use up the listing: the next forward move still finds a row.
    EXPECT_THROW(source.Move(1, 0), DSI::DSIException);
    // The source must stand on a row here, so that the exception below concerns the tag and not
    // the position.
    ASSERT_TRUE(source.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(4);
    EXPECT_THROW(source.GetMetadata(DSI::TAG_TABLE_NAME, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
    // Only one row has been read, so the false result below comes from closing and not from
    // reaching the end.
    source.CloseCursor();
    EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
    DSIExtTypeInfoRow row;
    // 0 asks for all types in a request but is no type itself, and 114 lies just past the last
    // interval code, 113.
    EXPECT_THROW(TestTypeInfoSource::BuildStandardRowForTest(0, row), SEInvalidArgumentException);
    EXPECT_THROW(TestTypeInfoSource::BuildStandardRowForTest(114, row), SEInvalidArgumentException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
