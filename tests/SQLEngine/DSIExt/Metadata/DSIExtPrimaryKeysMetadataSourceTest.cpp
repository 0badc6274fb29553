// SQLPrimaryKeys over a table's index list, through the data engine's catalog
// road and on its own.

#include "SQLEngine/DSIExt/Metadata/DSIExtPrimaryKeysMetadataSource.h"

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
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

} // namespace

class DSIExtPrimaryKeysMetadataSourceTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        // The index keys below name these columns by position from zero: a is 0, b is 1 and c is
        // 2.
        const std::vector<TestColumn> columns = {
            {W(u"a"), 4, 0, 0}, {W(u"b"), 12, 20, 1}, {W(u"c"), 4, 0, 0}};
        // An index lists its name, whether it is the primary key, whether it is unique, its type
        // and its key columns, whose first number is the column position.
        TestTableDefinition table{W(u"cat"), W(u"s"), W(u"t"), columns};
        // A unique index first; then two that call themselves the primary
        // key, of which the first counts.
        table.m_indexes = {{W(u"ix_b"), false, true, INDEX_TYPE_OTHER, {{1, 0}}},
                           {W(u"pk_t"), true, true, INDEX_TYPE_CLUSTERED, {{2, 0}, {0, 1}}},
                           {W(u"pk_other"), true, true, INDEX_TYPE_OTHER, {{1, 0}}}};
        // Has an index but no primary key, and a null catalog, so it is asked for with a null
        // catalog argument.
        TestTableDefinition noKey{orvel_wstring(), W(u"s"), W(u"nokey"), columns};
        noKey.m_indexes = {{W(u"ix_a"), false, false, INDEX_TYPE_HASHED, {{0, 0}}}};
        // The flag after the columns makes opening this table fail.
        TestTableDefinition broken{W(u"cat"), W(u"s"), W(u"broken"), columns, true};
        m_engine->m_tables = {table, noKey, broken};
    }
};

// The key columns of pk_t are positions 2 and 0, so c gets KEY_SEQ 1 and a gets 2. Rows follow the
// key and not the table, where a comes first. The unique ix_b and the later pk_other contribute
// nothing.
TEST_F(DSIExtPrimaryKeysMetadataSourceTest, TheFirstPrimaryKeyInKeyOrder)
{
    // TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|KEY_SEQ|PK_NAME
    EXPECT_EQ((Rows{"cat|s|t|c|1|pk_t", "cat|s|t|a|2|pk_t"}),
              Catalog(DSI::METADATA_PRIMARY_KEYS, {u"cat", u"s", u"t"}, {0, 1, 2, 3, 4, 5}));
    // No such table, or no primary key: no rows.
    EXPECT_TRUE(Catalog(DSI::METADATA_PRIMARY_KEYS, {u"cat", u"s", u"none"}, {3}).empty());
    EXPECT_TRUE(Catalog(DSI::METADATA_PRIMARY_KEYS, {nullptr, u"s", u"nokey"}, {3}).empty());
}

TEST_F(DSIExtPrimaryKeysMetadataSourceTest, NoTableNameOpensNothing)
{
    // The table name is absent in the first set and null in the second; both give no rows instead
    // of an error.
    for (const DSI::DSIMetadataRestrictions& restrictions :
         {DSI::DSIMetadataRestrictions{{DSI::TAG_PK_SCHEMA_NAME, W(u"s")}},
          DSI::DSIMetadataRestrictions{{DSI::TAG_PK_TABLE_NAME, orvel_wstring()}}})
    {
        DSIExtPrimaryKeysMetadataSource source(restrictions, m_engine.Get());
        EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
    }
    // Counts over both sources, so neither construction nor Move may have opened a table.
    EXPECT_EQ(0, m_engine->m_openCount);
}

// The table is opened while the source is constructed, so the error of the broken table comes from
// the constructor and not from the first Move.
TEST_F(DSIExtPrimaryKeysMetadataSourceTest, ErrorsAndTheEndOfTheRows)
{
    EXPECT_THROW(DSIExtPrimaryKeysMetadataSource({}, nullptr), SEInvalidArgumentException);
    // Unlike SQLColumns, an error of opening the one named table is the
    // application's.
    EXPECT_THROW(DSIExtPrimaryKeysMetadataSource({{DSI::TAG_PK_TABLE_NAME, W(u"broken")},
                                                  {DSI::TAG_PK_CATALOG_NAME, W(u"cat")},
                                                  {DSI::TAG_PK_SCHEMA_NAME, W(u"s")}},
                                                 m_engine.Get()),
                 Support::ErrorException);

    // Restrictions are identified by their tags and not by position; here the table comes before
    // catalog and schema.
    DSIExtPrimaryKeysMetadataSource source({{DSI::TAG_PK_TABLE_NAME, W(u"t")},
                                            {DSI::TAG_PK_CATALOG_NAME, W(u"cat")},
                                            {DSI::TAG_PK_SCHEMA_NAME, W(u"s")}},
                                           m_engine.Get());
    // The refused move does not use up a row: the reading that follows still begins with c, the
    // first key column.
    EXPECT_THROW(source.Move(1, 0), DSI::DSIException);
    EXPECT_EQ((Rows{"c|pk_t|NULL", "a|pk_t|NULL"}),
              ReadMetadataSource(source, {DSI::TAG_PK_COLUMN_NAME, DSI::TAG_PK_NAME, DSI::TAG_TABLE_GUID}));
    // Past the last key column it stays at the end.
    EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(-9);
    // This source knows its column under TAG_PK_COLUMN_NAME, and the general TAG_COLUMN_NAME is
    // refused.
    EXPECT_THROW(source.GetMetadata(DSI::TAG_COLUMN_NAME, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
    // Closing the cursor does not rewind the source: a further Move still finds no row.
    source.CloseCursor();
    EXPECT_FALSE(source.Move(DSI::DIRECTION_NEXT, 0));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
