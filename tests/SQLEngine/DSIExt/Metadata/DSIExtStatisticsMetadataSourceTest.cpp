// SQLStatistics over a table's row count and index list, through the data
// engine's catalog road and on its own.

#include "SQLEngine/DSIExt/Metadata/DSIExtStatisticsMetadataSource.h"

#include <gtest/gtest.h>

#include "DSI/DSIDataEngine.h"
#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/Platform.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

orvel_wstring W(const char16_t* text)
{
    return orvel_wstring(text);
}

// The uniqueness argument of SQLStatistics.
const char16_t* const UNIQUE_ONLY = u"0";
const char16_t* const ALL_INDEXES = u"1";

} // namespace

class DSIExtStatisticsMetadataSourceTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        const std::vector<TestColumn> columns = {
            {W(u"a"), 4, 0, 0}, {W(u"b"), 12, 20, 1}, {W(u"c"), 4, 0, 0}};
        TestTableDefinition table{W(u"cat"), W(u"s"), W(u"t"), columns};
        table.m_rowCount = 7;
        // Sort orders: 0 ascending, 1 (any other) descending, 2 none. An
        // index without key columns has no rows.
        table.m_indexes = {{W(u"pk_t"), true, true, INDEX_TYPE_CLUSTERED, {{2, 0}, {0, 1}}},
                           {W(u"ix_b"), false, false, INDEX_TYPE_HASHED, {{1, 2}}},
                           {W(u"ix_empty"), false, true, INDEX_TYPE_OTHER, {}},
                           {W(u"ix_c"), false, false, INDEX_TYPE_OTHER, {{2, 7}}}};
        TestTableDefinition uncounted{W(u"cat"), W(u"s"), W(u"uncounted"), columns};
        uncounted.m_hasRowCount = false;
        uncounted.m_indexes = {table.m_indexes[1]};
        TestTableDefinition huge{W(u"cat"), W(u"s"), W(u"huge"), columns};
        huge.m_rowCount = 5000000000;
        TestTableDefinition broken{W(u"cat"), W(u"s"), W(u"broken"), columns, true};
        m_engine->m_tables = {table, uncounted, huge, broken};
    }

    // NON_UNIQUE|INDEX_QUALIFIER|INDEX_NAME|TYPE|ORDINAL_POSITION|COLUMN_NAME|
    // ASC_OR_DESC|CARDINALITY|PAGES|FILTER_CONDITION
    Rows Statistics(const char16_t* table, const char16_t* unique)
    {
        return Catalog(DSI::METADATA_STATISTICS, {u"cat", u"s", table, unique, u"0"},
                       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    }
};

TEST_F(DSIExtStatisticsMetadataSourceTest, TheTableRowThenEveryKeyColumnOfEachIndex)
{
    // Sorted by NON_UNIQUE, TYPE, INDEX_QUALIFIER, INDEX_NAME and
    // ORDINAL_POSITION: the table row (NULL NON_UNIQUE) first.
    const Rows all = {
        "NULL|NULL|NULL|0|NULL|NULL|NULL|7|NULL|NULL", "0|NULL|pk_t|1|1|c|A|NULL|NULL|NULL",
        "0|NULL|pk_t|1|2|a|D|NULL|NULL|NULL",          "1|NULL|ix_b|2|1|b|NULL|NULL|NULL|NULL",
        "1|NULL|ix_c|3|1|c|D|NULL|NULL|NULL",
    };
    EXPECT_EQ(all, Statistics(u"t", ALL_INDEXES));
    EXPECT_EQ((Rows{all[0], all[1], all[2]}), Statistics(u"t", UNIQUE_ONLY));
    // Every row names the table.
    EXPECT_EQ((Rows{"cat|s|t", "cat|s|t", "cat|s|t"}),
              Catalog(DSI::METADATA_STATISTICS, {u"cat", u"s", u"t", UNIQUE_ONLY, u"0"}, {0, 1, 2}));
}

TEST_F(DSIExtStatisticsMetadataSourceTest, RowCountsAndMissingTables)
{
    // Without a row count there is no table row.
    EXPECT_EQ((Rows{"1|NULL|ix_b|2|1|b|NULL|NULL|NULL|NULL"}), Statistics(u"uncounted", ALL_INDEXES));
    // CARDINALITY holds 32 bits: a larger count reads as the largest.
    EXPECT_EQ((Rows{"NULL|NULL|NULL|0|NULL|NULL|NULL|2147483647|NULL|NULL"}),
              Statistics(u"huge", ALL_INDEXES));
    EXPECT_TRUE(Statistics(u"none", ALL_INDEXES).empty());
    // An error of opening the named table is the application's.
    EXPECT_THROW(Statistics(u"broken", ALL_INDEXES), Support::ErrorException);
}

TEST_F(DSIExtStatisticsMetadataSourceTest, AHostNamedMsAccessGetsNullSortOrders)
{
    // Whether this test program counts as that host decides the column; run
    // from a path holding "MSACCESS" it checks the NULL road.
    const bool isNullHost = DSI::DSIDataEngine::IsNullAscOrDescHost(Support::Platform::GetExecutablePath());
    const Rows expected = isNullHost ? Rows{"NULL", "NULL", "NULL"} : Rows{"NULL", "A", "D"};
    EXPECT_EQ(expected, Catalog(DSI::METADATA_STATISTICS, {u"cat", u"s", u"t", UNIQUE_ONLY, u"0"}, {9}));
}

TEST_F(DSIExtStatisticsMetadataSourceTest, SourceOnItsOwn)
{
    EXPECT_THROW(DSIExtStatisticsMetadataSource({}, nullptr), SEInvalidArgumentException);
    // The uniqueness argument must be a number.
    EXPECT_THROW(DSIExtStatisticsMetadataSource({{DSI::TAG_TABLE_NAME, W(u"t")}, {DSI::TAG_UNIQUE, W(u"x")}},
                                                m_engine.Get()),
                 Support::ErrorException);
    // The table is opened even without a table name (the data store finds
    // none here).
    const int32_t opened = m_engine->m_openCount;
    DSIExtStatisticsMetadataSource unnamed({}, m_engine.Get());
    EXPECT_EQ(opened + 1, m_engine->m_openCount);
    EXPECT_FALSE(unnamed.Move(DSI::DIRECTION_NEXT, 0));

    DSIExtStatisticsMetadataSource source({{DSI::TAG_CATALOG_NAME, W(u"cat")},
                                           {DSI::TAG_SCHEMA_NAME, W(u"s")},
                                           {DSI::TAG_TABLE_NAME, W(u"t")},
                                           {DSI::TAG_UNIQUE, W(u"0")}},
                                          m_engine.Get());
    EXPECT_THROW(source.Move(1, 0), DSI::DSIException);
    DSI::Test::Holder holder(-9);
    EXPECT_THROW(source.GetMetadata(DSI::TAG_KEY_SEQ, holder.m_data.Get(), 0, -1), DSI::BadColumnException);
    EXPECT_EQ((Rows{"t|NULL|NULL", "t|pk_t|c", "t|pk_t|a"}),
              ReadMetadataSource(source, {DSI::TAG_TABLE_NAME, DSI::TAG_INDEX_NAME, DSI::TAG_COLUMN_NAME}));
    EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
    source.CloseCursor();
    EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
