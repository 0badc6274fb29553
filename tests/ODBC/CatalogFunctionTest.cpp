/*
 * Checks how a catalog call travels from its arguments to the metadata table the data engine is
 * asked for. A tables call may first be refined to a special form listing catalogs, schemas or
 * table types; then arguments are checked against limits and supported features, and a missing
 * catalog may be filled from the connection's current one. The fixture sends calls through the
 * connection and reads back what the test engine last received. Properties, attributes and open
 * cursors persist within a test, so the order of steps matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/CatalogFunctionTable.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/TestDataStore/TestDataEngine.h"
#include "tests/ODBC/StatementTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::Variant;

// Data-store connection keys of information values the checks read.
constexpr int32_t CATALOG_NAME_KEY = 9;
// Set to 128 and then to 0 by the argument checks, to compare a real limit with none.
constexpr int32_t MAX_TABLE_NAME_LEN_KEY = 83;
constexpr int32_t SCHEMA_USAGE_KEY = 100;

// A null pointer argument.
const Variant NONE;

class CatalogFunctionTest : public StatementFixture
{
protected:
    // Passes the function id and the packed arguments straight to the connection, so a test can
    // also send an id or a list that no ODBC entry point would build.
    SQLRETURN Run(int32_t function, const std::vector<Variant>& arguments)
    {
        return Conn().ExecuteCatalogFunction(Stmt(), function, arguments);
    }
    DSI::Test::TestDataEngine& Engine()
    {
        // Valid only while the fixture's data store creates engines of this type; the cast itself
        // checks nothing.
        return static_cast<DSI::Test::TestDataEngine&>(Stmt().GetDataEngine());
    }
    void SetMetadataId(bool isOn)
    {
        // The attribute is an integer, so its value travels inside the pointer argument and is not
        // an address. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(SQL_SUCCESS,
                  Stmt().SQLSetStmtAttrW(SQL_ATTR_METADATA_ID,
                                         reinterpret_cast<SQLPOINTER>(isOn ? SQL_TRUE : SQL_FALSE), 0));
    }
    void SetCurrentCatalog(const std::u16string& catalog)
    {
        // The ODBC signature takes a non-const pointer even for input, hence the cast. SQL_NTS
        // makes the terminator mark the end of the name.
        ASSERT_EQ(SQL_SUCCESS, Conn().SQLSetConnectAttr(SQL_ATTR_CURRENT_CATALOG,
                                                        const_cast<SQLWCHAR*>(W(catalog)), SQL_NTS));
    }
};

TEST(CatalogFunctionTableTest, SpecialFormsOfTables)
{
    // A NULL argument is not the same as an empty one: "%" with an empty schema and table asks for
    // the catalogs, but with a NULL schema it stays a plain tables call. Metadata ids switch the
    // special forms off, since "%" is then an ordinary name.
    const struct
    {
        std::vector<Variant> m_arguments;
        bool m_isMetadataId;
        int32_t m_expected;
    } cases[] = {
        {{Variant(u"%"), Variant(u""), Variant(u""), NONE}, false, CATALOG_TABLES_CATALOGS},
        {{Variant(u"%"), NONE, Variant(u""), NONE}, false, CATALOG_TABLES},
        {{Variant(u""), Variant(u"%"), Variant(u""), NONE}, false, CATALOG_TABLES_SCHEMAS},
        {{Variant(u""), Variant(u""), Variant(u""), Variant(u"%")}, false, CATALOG_TABLES_TYPES},
        {{NONE, NONE, NONE, Variant(u"%")}, false, CATALOG_TABLES},
        {{Variant(u"%"), Variant(u""), Variant(u""), NONE}, true, CATALOG_TABLES},
        {{Variant(u"%"), Variant(u"%"), Variant(u"%"), NONE}, false, CATALOG_TABLES},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_expected, CatalogFunctionTable::RefineCatalogFunctionId(
                                      CATALOG_TABLES, row.m_arguments, row.m_isMetadataId));
    }
    // Only the tables function is refined; the same leading arguments leave a columns call as it
    // is.
    EXPECT_EQ(CATALOG_COLUMNS, CatalogFunctionTable::RefineCatalogFunctionId(
                                   CATALOG_COLUMNS, {Variant(u"%"), Variant(u""), Variant(u"")}, false));
    EXPECT_STREQ("SQLTables (schemas)", CatalogFunctionTable::GetName(2));
    // 13 is the last id accepted, 14 the first one refused.
    EXPECT_EQ(13, CatalogFunctionTable::GetMetadataTableId(13));
    EXPECT_THROW(CatalogFunctionTable::GetMetadataTableId(14), Support::ErrorException);
}

TEST_F(CatalogFunctionTest, TablesUsesTheRefinedMetadataTable)
{
    ASSERT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u"%"), Variant(u""), Variant(u""), NONE}));
    EXPECT_EQ(CATALOG_TABLES_CATALOGS, Engine().GetLastTableId());
    // The catalog result leaves the statement in S5, with a cursor open, though nothing was
    // prepared.
    EXPECT_EQ(5, StateOf());
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, Stmt().SQLNumResultCols(&columns));
    EXPECT_EQ(5, columns);
    EXPECT_FALSE(Stmt().IsPrepared());
    // The cursor must be closed before the next catalog call, which an open one would make fail.
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());

    ASSERT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u"%"), NONE, Variant(u""), NONE}));
    EXPECT_EQ(CATALOG_TABLES, Engine().GetLastTableId());
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());

    SetMetadataId(true);
    ASSERT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u"%"), Variant(u""), Variant(u""), NONE}));
    EXPECT_EQ(CATALOG_TABLES, Engine().GetLastTableId());
}

TEST_F(CatalogFunctionTest, SchemasFormTakesTheCurrentCatalog)
{
    ASSERT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u""), Variant(u"%"), Variant(u""), NONE}));
    EXPECT_EQ(CATALOG_TABLES_SCHEMAS, Engine().GetLastTableId());
    // Without a current catalog the argument reaches the engine as NULL, not as the empty text
    // that was passed.
    EXPECT_TRUE(Engine().GetLastArguments().at(0).m_text.IsNull());
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());

    SetCurrentCatalog(u"a_b%c");
    ASSERT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u""), Variant(u"%"), Variant(u""), NONE}));
    // Taken as it is: the schemas form does not match the catalog as a pattern.
    EXPECT_EQ(u"a_b%c", Engine().GetLastArguments().at(0).m_text.ToStdWString());
}

TEST_F(CatalogFunctionTest, CatalogArgumentDefaultsToTheEscapedCurrentCatalog)
{
    // The test data store's search-pattern escape is the backslash.
    std::vector<Variant> arguments;
    // The bool selects pattern escaping, which applies to the current catalog when it fills in for
    // a null pointer. A name given by the caller is taken as it stands, cut to its length.
    Stmt().PushCatalogArgument(W(u"given"), SQL_NTS, true, arguments);
    Stmt().PushCatalogArgument(nullptr, 0, true, arguments);
    // Set between the calls on purpose: the null before it has no catalog to fall back on and
    // stays NULL, the ones after it take this name.
    SetCurrentCatalog(u"a_b%c\\d");
    Stmt().PushCatalogArgument(nullptr, 0, true, arguments);
    Stmt().PushCatalogArgument(nullptr, 0, false, arguments);
    Stmt().PushCatalogArgument(W(u"abcdef"), 3, false, arguments);
    // Guards the indexing below, which would run past the end if a call had added nothing.
    ASSERT_EQ(5u, arguments.size());
    EXPECT_EQ(u"given", arguments[0].m_text.ToStdWString());
    EXPECT_TRUE(arguments[1].m_text.IsNull());
    // With C++ escapes removed this is a\_b\%c\\d: the underscore, the percent sign and the
    // backslash itself each get a backslash in front. Without the pattern flag, the next entry
    // keeps the plain name.
    EXPECT_EQ(u"a\\_b\\%c\\\\d", arguments[2].m_text.ToStdWString());
    EXPECT_EQ(u"a_b%c\\d", arguments[3].m_text.ToStdWString());
    EXPECT_EQ(u"abc", arguments[4].m_text.ToStdWString());

    // With metadata ids, or without catalog support, a null stays null.
    SetMetadataId(true);
    // The current catalog is still set here, so the NULL can only come from the metadata id
    // setting.
    Stmt().PushCatalogArgument(nullptr, 0, true, arguments);
    EXPECT_TRUE(arguments.back().m_text.IsNull());
    // Switched off again so that the next NULL is due to the missing catalog support alone.
    SetMetadataId(false);
    Store().SetProperty(CATALOG_NAME_KEY,
                        Support::AttributeData::MakeNewWStringAttributeData(Support::orvel_wstring(u"N")));
    Stmt().PushCatalogArgument(nullptr, 0, true, arguments);
    EXPECT_TRUE(arguments.back().m_text.IsNull());
}

TEST_F(CatalogFunctionTest, ArgumentChecks)
{
    // One character over the limit of 128 set below.
    const std::u16string longName(129, u't');
    const struct
    {
        const char* m_name;
        int32_t m_function;
        std::vector<Variant> m_arguments;
        bool m_isMetadataId;
        SQLRETURN m_result;
        std::u16string m_state;
    } cases[] = {
        {"columns, null table", CATALOG_COLUMNS, {NONE, NONE, NONE, NONE}, false, SQL_SUCCESS, u""},
        {"columns, null table, ids",
         CATALOG_COLUMNS,
         {Variant(u"c"), Variant(u"s"), NONE, Variant(u"x")},
         true,
         SQL_ERROR,
         u"HY009"},
        {"columns, null column, ids",
         CATALOG_COLUMNS,
         {Variant(u"c"), Variant(u"s"), Variant(u"t"), NONE},
         true,
         SQL_ERROR,
         u"HY009"},
        {"primary keys, null table", CATALOG_PRIMARY_KEYS, {NONE, NONE, NONE}, false, SQL_ERROR, u"HY009"},
        {"foreign keys, both tables null",
         CATALOG_FOREIGN_KEYS,
         {NONE, NONE, NONE, NONE, NONE, NONE},
         false,
         SQL_ERROR,
         u"HY009"},
        {"foreign keys, one table",
         CATALOG_FOREIGN_KEYS,
         {NONE, NONE, Variant(u"t"), NONE, NONE, NONE},
         false,
         SQL_SUCCESS,
         u""},
        {"tables, name too long",
         CATALOG_TABLES,
         {NONE, NONE, Variant(longName), NONE},
         false,
         SQL_ERROR,
         u"HY090"},
        {"type info, variable bookmarks",
         CATALOG_GET_TYPE_INFO,
         {Variant(int16_t(0))},
         false,
         SQL_SUCCESS,
         u""},
        {"unknown function", 14, {}, false, SQL_ERROR, u"HY000"},
    };
    Store().SetProperty(MAX_TABLE_NAME_LEN_KEY, Support::AttributeData::MakeNewUInt16AttributeData(128));
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        // Set for each row, since the attribute stays on the statement and would carry over from
        // the row before.
        SetMetadataId(row.m_isMetadataId);
        EXPECT_EQ(row.m_result, Run(row.m_function, row.m_arguments));
        EXPECT_EQ(row.m_state, StmtState());
        // Used instead of SQLCloseCursor because it also succeeds when no cursor is open, as after
        // the rows that fail.
        Stmt().SQLFreeStmt(SQL_CLOSE);
    }
    // With no limit any length passes.
    SetMetadataId(false);
    // Zero means no limit, so the name of 129 characters refused above now passes.
    Store().SetProperty(MAX_TABLE_NAME_LEN_KEY, Support::AttributeData::MakeNewUInt16AttributeData(0));
    EXPECT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {NONE, NONE, Variant(longName), NONE}));
}

TEST_F(CatalogFunctionTest, SupportChecks)
{
    // Without catalog support, "%" and an empty catalog still pass, as they name no particular
    // catalog; "cat1" does and is refused with HYC00.
    Store().SetProperty(CATALOG_NAME_KEY,
                        Support::AttributeData::MakeNewWStringAttributeData(Support::orvel_wstring(u"N")));
    EXPECT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u"%"), NONE, NONE, NONE}));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());
    EXPECT_EQ(SQL_SUCCESS, Run(CATALOG_TABLES, {Variant(u""), NONE, NONE, NONE}));
    ASSERT_EQ(SQL_SUCCESS, Stmt().SQLCloseCursor());
    EXPECT_EQ(SQL_ERROR, Run(CATALOG_TABLES, {Variant(u"cat1"), NONE, NONE, NONE}));
    EXPECT_EQ(u"HYC00", StmtState());
    EXPECT_EQ(1, StateOf());

    // A usage mask of 0 means schemas are supported nowhere, so naming "s1" is refused in the same
    // way.
    Store().SetProperty(SCHEMA_USAGE_KEY, Support::AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ(SQL_ERROR, Run(CATALOG_COLUMNS, {NONE, Variant(u"s1"), NONE, NONE}));
    EXPECT_EQ(u"HYC00", StmtState());

    // A failure from a prepared state goes back to S1, posted by the state.
    ASSERT_EQ(SQL_SUCCESS, Prepare(u"UPDATE items SET name = 'x'"));
    EXPECT_EQ(SQL_ERROR, Run(CATALOG_COLUMNS, {NONE, Variant(u"s1"), NONE, NONE}));
    EXPECT_EQ(u"HYC00", StmtState());
    EXPECT_EQ(1, StateOf());
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
