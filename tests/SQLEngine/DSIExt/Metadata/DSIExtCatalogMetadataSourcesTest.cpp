// The engine's SQLTables and SQLColumns sources, through the data engine's
// catalog road (arguments, filters, sorting) and on their own.

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogSchemasOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogsOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtColumnsMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtSchemasOnlyMetadataSource.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtTablesMetadataSource.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/SQLEngine/SqlEngineTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

// Stands for an argument the application leaves out, which restricts nothing. It is not the same
// as an empty string.
const char16_t* const NUL = nullptr;

orvel_wstring W(const char16_t* text)
{
    return orvel_wstring(text);
}

} // namespace

// Six tables of one catalog, named so that wildcards, escapes and case each make a visible
// difference, and two of them cannot be opened.
class DSIExtCatalogMetadataSourcesTest : public SqlEngineTestFixture
{
protected:
    void SetUp() override
    {
        SqlEngineTestFixture::SetUp();
        // Each column gives name, ODBC type code, size and nullability, where 2 means unknown. As
        // a pattern a_b also matches axb, because the underscore stands for any one character;
        // escaped it matches a_b alone.
        const std::vector<TestColumn> columns = {
            {W(u"id"), 4, 0, 0}, {W(u"a_b"), 12, 20, 1}, {W(u"axb"), -9, 10, 2}};
        // After the columns, the first flag makes opening fail and the second makes the table not
        // found. The broken table has to stay fourth, since index 3 is used below and in a later
        // test to set its error.
        m_engine->m_tables = {
            {W(u"cat"), W(u"s1"), W(u"t_1"), columns, false},
            {W(u"cat"), W(u"s1"), W(u"tx1"), columns, false},
            {W(u"cat"), W(u"Sales"), W(u"T3"), columns, false},
            {W(u"cat"), W(u"s2"), W(u"broken"), columns, true},
            {W(u"cat"), W(u"s2"), W(u"gone"), columns, false, true},
            {W(u"cat"), W(u"s2"), W(u"ok"), columns, false},
        };
        // The data store does not support the broken table.
        m_engine->m_tables[3].m_openErrorKey = W(u"FuncNotSupported");
    }
};

TEST_F(DSIExtCatalogMetadataSourcesTest, TablesSelectedByPatternsAndEscapes)
{
    // Rows come in schema and table order with upper case first, so Sales precedes s1. Patterns
    // respect case as well: s% leaves Sales out and S% finds nothing else.
    const struct
    {
        std::vector<const char16_t*> m_arguments; // catalog, schema, table, types
        // Decides how the same text is read: with false, t_1 is a pattern that also finds tx1;
        // with true, it is a name that finds only t_1.
        bool m_metadataId;
        Rows m_tables; // schema|table
    } cases[] = {
        {{NUL, NUL, NUL, NUL}, false, {"Sales|T3", "s1|t_1", "s1|tx1", "s2|broken", "s2|gone", "s2|ok"}},
        {{NUL, NUL, u"t_1", NUL}, false, {"s1|t_1", "s1|tx1"}},
        {{NUL, NUL, u"t\\_1", NUL}, false, {"s1|t_1"}},
        {{NUL, NUL, u"t%", NUL}, false, {"s1|t_1", "s1|tx1"}},
        {{NUL, u"s%", NUL, NUL}, false, {"s1|t_1", "s1|tx1", "s2|broken", "s2|gone", "s2|ok"}},
        {{NUL, u"S%", NUL, NUL}, false, {"Sales|T3"}},
        {{NUL, u"s\\%", NUL, NUL}, false, {}},
        {{u"cat", NUL, u"%", u"TABLE"},
         false,
         {"Sales|T3", "s1|t_1", "s1|tx1", "s2|broken", "s2|gone", "s2|ok"}},
        {{u"other", NUL, NUL, NUL}, false, {}},
        {{NUL, NUL, NUL, u"VIEW"}, false, {}},
        // Identifier arguments: case-insensitive unless quoted, no patterns.
        {{NUL, u"SALES", NUL, NUL}, true, {"Sales|T3"}},
        {{NUL, NUL, u"t3", NUL}, true, {"Sales|T3"}},
        {{NUL, NUL, u"t_1", NUL}, true, {"s1|t_1"}},
    };
    for (const auto& row : cases)
    {
        // Columns 1 and 2 are schema and table. Listing tables opens none that matters here:
        // broken and gone appear although neither can be opened. The streamed difference is the
        // index of the failing case.
        EXPECT_EQ(row.m_tables, Catalog(DSI::METADATA_TABLES, row.m_arguments, {1, 2}, row.m_metadataId))
            << &row - cases;
    }
    // TABLE_TYPE is filled in, while REMARKS has no value and comes back as NULL.
    EXPECT_EQ((Rows{"cat|s1|t_1|TABLE|NULL"}),
              Catalog(DSI::METADATA_TABLES, {NUL, NUL, u"t\\_1", NUL}, {0, 1, 2, 3, 4}));
}

TEST_F(DSIExtCatalogMetadataSourcesTest, ColumnsOfEveryTableThatOpens)
{
    // The broken table fails to open and the gone one is not found: both are
    // left out without an error.
    EXPECT_EQ((Rows{"ok|id", "ok|a_b", "ok|axb"}),
              Catalog(DSI::METADATA_COLUMNS, {NUL, u"s2", NUL, NUL}, {2, 3}));

    // Column names follow the same pattern rules as table names: a_b finds two columns, a\_b one,
    // and A% none because of its case. An unknown schema gives no rows and no error.
    const struct
    {
        std::vector<const char16_t*> m_arguments; // catalog, schema, table, column
        Rows m_columns;                           // table|column|ordinal
    } cases[] = {
        {{NUL, u"s1", u"t\\_1", NUL}, {"t_1|id|1", "t_1|a_b|2", "t_1|axb|3"}},
        {{NUL, u"s1", u"t\\_1", u"a_b"}, {"t_1|a_b|2", "t_1|axb|3"}},
        {{NUL, u"s1", u"t\\_1", u"a\\_b"}, {"t_1|a_b|2"}},
        {{NUL, u"s1", u"t\\_1", u"A%"}, {}},
        {{NUL, u"s1", u"%1", u"id"}, {"t_1|id|1", "tx1|id|1"}},
        {{NUL, u"nobody", NUL, NUL}, {}},
    };
    for (const auto& row : cases)
    {
        // Column 16 is ORDINAL_POSITION, the place in the table and not in the result: a\_b
        // returns one row, and its ordinal is still 2.
        EXPECT_EQ(row.m_columns, Catalog(DSI::METADATA_COLUMNS, row.m_arguments, {2, 3, 16})) << &row - cases;
    }
}

TEST_F(DSIExtCatalogMetadataSourcesTest, OnlyTablesNotFoundOrNotSupportedAreLeftOut)
{
    // The data store's own not-found key joins the engine's.
    m_engine->m_notFoundKeys = {W(u"StoreTableGone")};
    const struct
    {
        // The key of the error that opening the broken table raises.
        const char16_t* m_key;
        // True if the table is passed over and the listing goes on, false if the error ends the
        // call.
        bool m_isSkipped;
    } cases[] = {
        {u"TableOrViewNotFound", true}, {u"FuncNotSupported", true}, {u"StoreTableGone", true},
        {u"CORequestCanceled", false},  {u"COConnectError", false},
    };
    for (const auto& row : cases)
    {
        // Replaces the key set in SetUp. Index 3 is the broken table, which lies in schema s2, the
        // schema both calls below ask for.
        m_engine->m_tables[3].m_openErrorKey = W(row.m_key);
        if (row.m_isSkipped)
        {
            // The table ok comes after broken, so its rows prove that the listing carried on past
            // the failure.
            EXPECT_EQ((Rows{"ok|id", "ok|a_b", "ok|axb"}),
                      Catalog(DSI::METADATA_COLUMNS, {NUL, u"s2", NUL, NUL}, {2, 3}))
                << row.m_key;
            // Keeps the keys that are passed over away from the check below, which demands an
            // exception.
            continue;
        }
        // A cancel or a lost connection reaches the application.
        EXPECT_THROW(Catalog(DSI::METADATA_COLUMNS, {NUL, u"s2", NUL, NUL}, {2, 3}), Support::ErrorException)
            << row.m_key;
    }
}

TEST_F(DSIExtCatalogMetadataSourcesTest, HostileArgumentsSelectNothingAndNeverCrash)
{
    // Both long texts exceed 65535 characters, more than a 16-bit length can hold. The run of
    // percent signs matches any name, the run of letters matches no table.
    const std::u16string longName(100000, u'%');
    const std::u16string longPlain(70000, u't');
    // Escapes with nothing after them, unpaired and empty quotes, the two long texts, a
    // noncharacter and half a surrogate pair.
    const char16_t* const hostile[] = {
        u"t\\", u"\\", u"%\\%", u"\"", u"\"\"", longName.c_str(), longPlain.c_str(), u"\xFFFF", u"\xD800"};
    for (const char16_t* argument : hostile)
    {
        // Quotes matter to identifiers and escapes to patterns, so each text is tried both ways.
        for (bool metadataId : {false, true})
        {
            for (int32_t tableId : {DSI::METADATA_TABLES, DSI::METADATA_COLUMNS})
            {
                try
                {
                    const Rows rows =
                        Catalog(tableId, {argument, argument, argument, argument}, {2}, metadataId);
                    // Rows are acceptable only for the run of percent signs. Comparing pointers is
                    // enough, since the array holds the very pointer that c_str returned and the
                    // string is not changed in between.
                    EXPECT_TRUE(rows.empty() || (longName.c_str() == argument)) << tableId;
                }
                catch (const Support::ErrorException&)
                {
                    // A refused argument is a diagnostic, not a crash.
                }
            }
        }
    }
}

TEST_F(DSIExtCatalogMetadataSourcesTest, ColumnShapesAndTheirNullRules)
{
    // One table replaces those of SetUp, with one column for each kind of result. A fifth value,
    // where given, is the encoding of the column's data.
    m_engine->m_tables = {{W(u"c"),
                           W(u"s"),
                           W(u"t"),
                           {{W(u"i"), 4, 0, 0},
                            {W(u"d"), 8, 0, 1},
                            {W(u"n"), 2, 0, 2},
                            {W(u"v"), 12, 20, 1},
                            {W(u"w16"), -9, 10, 1, Support::ENC_UTF16_LE},
                            {W(u"w32"), -9, 10, 1, Support::ENC_UTF32_LE},
                            {W(u"b"), -3, 8, 1},
                            {W(u"ts"), 93, 0, 1},
                            {W(u"dt"), 91, 0, 1},
                            {W(u"g"), -11, 0, 1}},
                           false}};
    // COLUMN_NAME|DATA_TYPE|COLUMN_SIZE|BUFFER_LENGTH|DECIMAL_DIGITS|NUM_PREC_RADIX|NULLABLE|
    // SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|ORDINAL_POSITION|IS_NULLABLE
    // A DOUBLE's size is its precision in bits (radix 2); a nullability the
    // table does not know gives NULLABLE 2 and an empty IS_NULLABLE; wide
    // data counts the bytes of its encoding in both octet lengths.
    const Rows expected = {
        "i|4|10|4|0|10|0|4|NULL|NULL|1|NO",          "d|8|53|8|NULL|2|1|8|NULL|NULL|2|YES",
        // Text lengths in bytes are the most the default C type takes:
        // four a character in UTF-8 and in the wide encodings, whatever the
        // column stores.
        "n|2|38|40|0|10|2|2|NULL|NULL|3|",           "v|12|20|80|NULL|NULL|1|12|NULL|80|4|YES",
        "w16|-9|10|40|NULL|NULL|1|-9|NULL|40|5|YES", "w32|-9|10|40|NULL|NULL|1|-9|NULL|40|6|YES",
        "b|-3|8|8|NULL|NULL|1|-3|NULL|8|7|YES",      "ts|93|26|16|6|NULL|1|9|3|NULL|8|YES",
        "dt|91|10|6|NULL|NULL|1|9|1|NULL|9|YES",     "g|-11|36|16|NULL|NULL|1|-11|NULL|NULL|10|YES",
    };
    // Left out are the three table names, TYPE_NAME, REMARKS and COLUMN_DEF. For v the 20
    // characters make 80 bytes, and w16 and w32 both make 40 from 10. The numeric n has a
    // precision of 38 and a buffer of 40, two more for sign and point. Type 93 is reported as 9
    // with subcode 3, type 91 as 9 with subcode 1.
    EXPECT_EQ(expected, Catalog(DSI::METADATA_COLUMNS, {NUL, NUL, NUL, NUL},
                                {3, 4, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17}));
}

TEST_F(DSIExtCatalogMetadataSourcesTest, NameListsReportEachNameOnce)
{
    // Each entry is catalog, schema and table. A default-constructed catalog is null and the one
    // from an empty literal is empty, and the sources treat them as two different names.
    const std::vector<std::array<orvel_wstring, 3>> tables = {
        {orvel_wstring(), W(u"s1"), W(u"t1")}, {orvel_wstring(), W(u"s1"), W(u"t2")},
        {orvel_wstring(), W(u"s2"), W(u"t3")}, {W(u"c"), W(u"S1"), W(u"t4")},
        {W(u"C"), W(u"s1"), W(u"t5")},         {W(u""), W(u"s1"), W(u"t6")},
    };
    // Builds a new helper for each source, because a source takes over the one it is given.
    auto helper = [&] { return AutoPtr<DSIExtMetadataHelper>(new TestMetadataHelper(tables)); };
    // Names come in the order first met, not sorted, and c and C count as two. Null is reported
    // once although three tables have it.
    DSIExtCatalogsOnlyMetadataSource catalogs({}, helper());
    EXPECT_EQ((Rows{"NULL|NULL", "c|NULL", "C|NULL", "|NULL"}),
              ReadMetadataSource(catalogs, {DSI::TAG_CATALOG_NAME, DSI::TAG_REMARKS}));
    // The schema s1 occurs under several catalogs and is listed once, while S1 is a name of its
    // own.
    DSIExtSchemasOnlyMetadataSource schemas({}, helper());
    EXPECT_EQ((Rows{"s1", "s2", "S1"}), ReadMetadataSource(schemas, {DSI::TAG_SCHEMA_NAME}));
    // The restriction ignores case: c also admits catalog C, so S1 comes from the one and s1 from
    // the other.
    DSIExtSchemasOnlyMetadataSource restricted({{DSI::TAG_CATALOG_NAME, W(u"c")}}, helper());
    EXPECT_EQ((Rows{"S1|NULL", "s1|NULL"}),
              ReadMetadataSource(restricted, {DSI::TAG_SCHEMA_NAME, DSI::TAG_SCHEMA_OWNER}));
    // Here the pair has to be new: NULL|s1 appears once for two tables, yet s1 returns under C and
    // under the empty catalog.
    DSIExtCatalogSchemasOnlyMetadataSource pairs({}, helper());
    EXPECT_EQ((Rows{"NULL|s1", "NULL|s2", "c|S1", "C|s1", "|s1"}),
              ReadMetadataSource(pairs, {DSI::TAG_CATALOG_NAME, DSI::TAG_SCHEMA_NAME}));

    DSI::Test::Holder holder(-9);
    // A list of catalogs has no TABLE_NAME column, and asking for one is an error, not a NULL.
    EXPECT_THROW(catalogs.GetMetadata(DSI::TAG_TABLE_NAME, holder.m_data.Get(), 0, -1),
                 DSI::BadColumnException);
    // The source refuses 1 as a direction; reading goes forward with DIRECTION_NEXT.
    EXPECT_THROW(catalogs.Move(1, 0), DSI::DSIException);
    EXPECT_THROW(DSIExtCatalogsOnlyMetadataSource({}, AutoPtr<DSIExtMetadataHelper>()),
                 SEInvalidArgumentException);
}

TEST_F(DSIExtCatalogMetadataSourcesTest, TheTablesSourceAppliesRestrictionsWithoutRegardToCase)
{
    // A table with a null schema, which the schema restriction below must leave out.
    m_engine->m_tables.push_back({W(u"cat"), orvel_wstring(), W(u"nos"), {}, false});
    // Used without the catalog road there are no filters behind the source, so it has to apply the
    // restriction itself: SALES finds Sales.
    DSIExtTablesMetadataSource source({{DSI::TAG_SCHEMA_NAME, W(u"SALES")}}, m_engine->CreateMetadataHelper(),
                                      m_engine.Get());
    EXPECT_EQ((Rows{"Sales|T3|TABLE"}),
              ReadMetadataSource(source, {DSI::TAG_SCHEMA_NAME, DSI::TAG_TABLE_NAME, DSI::TAG_TABLE_TYPE}));
    // Both sources refuse a missing collaborator at construction: the engine here, the helper in
    // the next check.
    EXPECT_THROW(DSIExtTablesMetadataSource({}, m_engine->CreateMetadataHelper(), nullptr),
                 SEInvalidArgumentException);
    EXPECT_THROW(DSIExtColumnsMetadataSource({}, AutoPtr<DSIExtMetadataHelper>(), m_engine.Get()),
                 SEInvalidArgumentException);
    // A long name is cut where asked and reported as cut.
    DSIExtTablesMetadataSource all({}, m_engine->CreateMetadataHelper(), m_engine.Get());
    // There is no current row until the first Move succeeds; it lands on t_1.
    ASSERT_TRUE(all.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(12);
    // Starting at offset 0 with room for 2 bytes, t_1 is cut to t_, and the result true says that
    // data is left.
    EXPECT_TRUE(all.GetMetadata(DSI::TAG_TABLE_NAME, holder.m_data.Get(), 0, 2));
    EXPECT_EQ("t_", holder.Bytes());
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
