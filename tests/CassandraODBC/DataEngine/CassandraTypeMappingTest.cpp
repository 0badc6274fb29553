// How Cassandra types are described to the SQL side, per setting.

#include <sqlext.h>

#include <functional>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "tests/CassandraODBC/DataEngine/CassandraValueTestSupport.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

using Support::orvel_wstring;

// Marks a type without a mapping in the expected values. ODBC uses 0 for SQL_UNKNOWN_TYPE, so it
// cannot be mistaken for a real result.
constexpr int16_t NONE = 0;

// A change made to freshly built settings. The test rows point at the constants below instead of
// copying them, so those constants must outlive the tables, which their namespace scope ensures.
typedef std::function<void(ConnectionSettings&)> Setting;

const Setting DEFAULTS = [](ConnectionSettings&) {};
// Makes date, time and timestamp use the ODBC 2 codes, and turns uuid and timeuuid into VARCHAR,
// since SQL_GUID is not used there.
const Setting ODBC2 = [](ConnectionSettings& s) { s.m_odbcVersion = 2; };
// A version written with three digits must not be taken for ODBC 2: timestamps keep the type they
// have by default.
const Setting ODBC380 = [](ConnectionSettings& s) { s.m_odbcVersion = 380; };
// Moves text, varchar and the types shown as text to SQL_WVARCHAR. Ascii and inet stay SQL_VARCHAR
// even so.
const Setting WIDE = [](ConnectionSettings& s) { s.m_useSqlWVarchar = true; };
// Query mode 1 shows collections as text columns; with the default mode a list or set column of a
// table maps to an integer.
const Setting CQL_MODE = [](ConnectionSettings& s) { s.m_queryMode = 1; };
const Setting CQL_MODE_WIDE = [](ConnectionSettings& s) {
    s.m_queryMode = 1;
    s.m_useSqlWVarchar = true;
};
// Three different numbers, so that a length or scale taken from the wrong setting shows up as a
// wrong value.
const Setting LENGTHS = [](ConnectionSettings& s) {
    s.m_stringColumnLength = 100;
    s.m_binaryColumnLength = 200;
    s.m_decimalColumnScale = 4;
};

// Starts from default settings on each call, so no row sees what another row changed.
ConnectionSettings Make(const Setting& setting)
{
    ConnectionSettings settings;
    setting(settings);
    return settings;
}

} // namespace

// Compares two lookups for each type. They agree except for a list or set under the default
// settings, which is SQL_INTEGER as a table column but SQL_VARCHAR in a result. They also fail
// differently: the table lookup returns false, while the result lookup raises COUnsupportedType.
TEST(CassandraTypeMappingTest, EveryTypeGetsItsTableAndResultSqlType)
{
    struct Row
    {
        int32_t m_valueType;
        const Setting* m_setting;
        int16_t m_tableType;  // NONE: not mapped
        int16_t m_resultType; // NONE: "COUnsupportedType"
    };
    const Row rows[] = {
        {CASS_VALUE_TYPE_ASCII, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_ASCII, &WIDE, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_BIGINT, &DEFAULTS, SQL_BIGINT, SQL_BIGINT},
        {CASS_VALUE_TYPE_BLOB, &DEFAULTS, SQL_VARBINARY, SQL_VARBINARY},
        {CASS_VALUE_TYPE_BOOLEAN, &DEFAULTS, SQL_BIT, SQL_BIT},
        {CASS_VALUE_TYPE_COUNTER, &DEFAULTS, SQL_BIGINT, SQL_BIGINT},
        {CASS_VALUE_TYPE_DECIMAL, &DEFAULTS, SQL_DECIMAL, SQL_DECIMAL},
        {CASS_VALUE_TYPE_DOUBLE, &DEFAULTS, SQL_DOUBLE, SQL_DOUBLE},
        {CASS_VALUE_TYPE_FLOAT, &DEFAULTS, SQL_REAL, SQL_REAL},
        {CASS_VALUE_TYPE_INT, &DEFAULTS, SQL_INTEGER, SQL_INTEGER},
        {CASS_VALUE_TYPE_TEXT, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_TEXT, &WIDE, SQL_WVARCHAR, SQL_WVARCHAR},
        {CASS_VALUE_TYPE_VARCHAR, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_VARCHAR, &WIDE, SQL_WVARCHAR, SQL_WVARCHAR},
        {CASS_VALUE_TYPE_TIMESTAMP, &DEFAULTS, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {CASS_VALUE_TYPE_TIMESTAMP, &ODBC380, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {CASS_VALUE_TYPE_TIMESTAMP, &ODBC2, SQL_TIMESTAMP, SQL_TIMESTAMP},
        {CASS_VALUE_TYPE_UUID, &DEFAULTS, SQL_GUID, SQL_GUID},
        {CASS_VALUE_TYPE_UUID, &ODBC2, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_TIMEUUID, &DEFAULTS, SQL_GUID, SQL_GUID},
        {CASS_VALUE_TYPE_TIMEUUID, &ODBC2, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_VARINT, &DEFAULTS, SQL_NUMERIC, SQL_NUMERIC},
        {CASS_VALUE_TYPE_INET, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_INET, &WIDE, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_DATE, &DEFAULTS, SQL_TYPE_DATE, SQL_TYPE_DATE},
        {CASS_VALUE_TYPE_DATE, &ODBC2, SQL_DATE, SQL_DATE},
        {CASS_VALUE_TYPE_TIME, &DEFAULTS, SQL_TYPE_TIME, SQL_TYPE_TIME},
        {CASS_VALUE_TYPE_TIME, &ODBC2, SQL_TIME, SQL_TIME},
        {CASS_VALUE_TYPE_SMALL_INT, &DEFAULTS, SQL_SMALLINT, SQL_SMALLINT},
        {CASS_VALUE_TYPE_TINY_INT, &DEFAULTS, SQL_TINYINT, SQL_TINYINT},
        {CASS_VALUE_TYPE_LIST, &DEFAULTS, SQL_INTEGER, SQL_VARCHAR},
        {CASS_VALUE_TYPE_LIST, &CQL_MODE, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_MAP, &CQL_MODE_WIDE, SQL_WVARCHAR, SQL_WVARCHAR},
        {CASS_VALUE_TYPE_SET, &DEFAULTS, SQL_INTEGER, SQL_VARCHAR},
        {CASS_VALUE_TYPE_UDT, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_UDT, &WIDE, SQL_WVARCHAR, SQL_WVARCHAR},
        {CASS_VALUE_TYPE_TUPLE, &DEFAULTS, SQL_VARCHAR, SQL_VARCHAR},
        {CASS_VALUE_TYPE_CUSTOM, &DEFAULTS, NONE, NONE},
        {CASS_VALUE_TYPE_UNKNOWN, &DEFAULTS, NONE, NONE},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_valueType);
        const ConnectionSettings settings = Make(*row.m_setting);
        // 77 is a value that no row expects. It must still be there after a failed lookup, which
        // proves that the output is written only on success.
        int16_t sqlType = 77;
        // The comparison with NONE turns the expected type into the expected return value: a
        // mapped type must give true, CUSTOM and UNKNOWN false.
        EXPECT_EQ(NONE != row.m_tableType,
                  CassandraTypeMapping::GetTableColumnSqlType(row.m_valueType, settings, sqlType));
        EXPECT_EQ((NONE == row.m_tableType) ? 77 : row.m_tableType, sqlType);
        // When the lookup raises, the assignment in the lambda never happens and NONE remains, so
        // the last check of the loop holds for failing rows too.
        int16_t resultType = NONE;
        // RaisedKey runs the call and gives the message key of the error it raised, or an empty
        // text if there was none.
        EXPECT_EQ((NONE == row.m_resultType) ? "COUnsupportedType" : "", RaisedKey([&]() {
                      resultType = CassandraTypeMapping::GetResultColumnSqlType(row.m_valueType, settings);
                  }));
        EXPECT_EQ(row.m_resultType, resultType);
    }
}

// An element column differs from a table column in the default mode: a list is SQL_INTEGER through
// GetTableColumnSqlType but SQL_VARCHAR here, because the value to show is the whole nested
// collection.
TEST(CassandraTypeMappingTest, ElementColumnsShowNestedValuesAsText)
{
    const ConnectionSettings settings;
    int16_t sqlType = 0;
    for (int32_t nested : {CASS_VALUE_TYPE_LIST, CASS_VALUE_TYPE_MAP, CASS_VALUE_TYPE_SET,
                           CASS_VALUE_TYPE_UDT, CASS_VALUE_TYPE_TUPLE})
    {
        ASSERT_TRUE(CassandraTypeMapping::GetElementColumnSqlType(nested, settings, sqlType));
        EXPECT_EQ(SQL_VARCHAR, sqlType);
    }
    // A plain element type keeps its normal mapping; only nested values turn into text.
    ASSERT_TRUE(CassandraTypeMapping::GetElementColumnSqlType(CASS_VALUE_TYPE_INT, settings, sqlType));
    EXPECT_EQ(SQL_INTEGER, sqlType);
}

// Takes each type through the two steps that describe a table column: GetTableColumnSqlType picks
// the SQL type, then MakeTableColumn builds the column from it. Both get the same settings,
// because the second relies on the type the first one chose.
TEST(CassandraTypeMappingTest, ColumnDescriptionsFollowTheSettings)
{
    struct Row
    {
        const char* m_name;
        int32_t m_valueType;
        const Setting* m_setting;
        // Not compared when the SQL type is SQL_TYPE_TIME or SQL_GUID, so the numbers in those
        // rows have no effect.
        uint64_t m_columnSize;
        // 0 means not checked here, unlike the scale, which is compared in each row.
        int16_t m_precision;
        int16_t m_scale;
        Support::EncodingType m_encoding; // ENC_UNSET: not checked
        // Expected both as the type name and as the local type name.
        const char* m_typeName;
        // Types without a code of their own give 0, which is also the code of ascii, so 0 alone
        // does not identify a type.
        int16_t m_customType;
        int32_t m_radix; // 0: not checked
    };
    // The LENGTHS rows show how far each setting reaches: the string length changes varchar and
    // ascii from 4000 to 100 but leaves inet at 65, the binary length changes only the blob, and
    // the decimal scale goes from 10 to 4 while the precision stays 38. Wide text is still
    // described as UTF-8, although its SQL type is SQL_WVARCHAR.
    const Row rows[] = {
        {"text", CASS_VALUE_TYPE_VARCHAR, &DEFAULTS, 4000, 0, 0, Support::ENC_UTF8, "varchar", 2, 0},
        {"text with StringColumnLength", CASS_VALUE_TYPE_VARCHAR, &LENGTHS, 100, 0, 0, Support::ENC_UTF8,
         "varchar", 2, 0},
        {"wide text", CASS_VALUE_TYPE_TEXT, &WIDE, 4000, 0, 0, Support::ENC_UTF8, "text", 1, 0},
        {"ascii", CASS_VALUE_TYPE_ASCII, &LENGTHS, 100, 0, 0, Support::ENC_US_ASCII, "ascii", 0, 0},
        {"inet", CASS_VALUE_TYPE_INET, &LENGTHS, 65, 0, 0, Support::ENC_US_ASCII, "inet", 3, 0},
        {"uuid of ODBC 2", CASS_VALUE_TYPE_UUID, &ODBC2, 38, 0, 0, Support::ENC_US_ASCII, "uuid", 6, 0},
        {"timeuuid of ODBC 2", CASS_VALUE_TYPE_TIMEUUID, &ODBC2, 38, 0, 0, Support::ENC_US_ASCII, "timeuuid",
         7, 0},
        {"uuid", CASS_VALUE_TYPE_UUID, &DEFAULTS, 36, 0, 0, Support::ENC_UNSET, "uuid", 6, 0},
        {"blob", CASS_VALUE_TYPE_BLOB, &DEFAULTS, 4000, 0, 0, Support::ENC_UNSET, "blob", 0, 0},
        {"blob with BinaryColumnLength", CASS_VALUE_TYPE_BLOB, &LENGTHS, 200, 0, 0, Support::ENC_UNSET,
         "blob", 0, 0},
        {"decimal", CASS_VALUE_TYPE_DECIMAL, &DEFAULTS, 38, 38, 10, Support::ENC_UNSET, "decimal", 0, 10},
        {"decimal with DecimalColumnScale", CASS_VALUE_TYPE_DECIMAL, &LENGTHS, 38, 38, 4, Support::ENC_UNSET,
         "decimal", 0, 10},
        // A varint's column size is the 72 digits its values may have.
        {"varint", CASS_VALUE_TYPE_VARINT, &DEFAULTS, 72, 38, 0, Support::ENC_UNSET, "varint", 0, 10},
        {"bigint", CASS_VALUE_TYPE_BIGINT, &DEFAULTS, 19, 0, 0, Support::ENC_UNSET, "bigint", 4, 10},
        {"counter", CASS_VALUE_TYPE_COUNTER, &DEFAULTS, 19, 0, 0, Support::ENC_UNSET, "counter", 5, 10},
        {"int", CASS_VALUE_TYPE_INT, &DEFAULTS, 10, 0, 0, Support::ENC_UNSET, "int", 0, 10},
        {"time", CASS_VALUE_TYPE_TIME, &DEFAULTS, 0, 9, 0, Support::ENC_UNSET, "time", 0, 0},
        {"list in CQL mode", CASS_VALUE_TYPE_LIST, &CQL_MODE, 4000, 0, 0, Support::ENC_UTF8, "list", 8, 0},
        {"map in CQL mode", CASS_VALUE_TYPE_MAP, &CQL_MODE, 4000, 0, 0, Support::ENC_UTF8, "map", 9, 0},
        {"set in CQL mode", CASS_VALUE_TYPE_SET, &CQL_MODE, 4000, 0, 0, Support::ENC_UTF8, "set", 10, 0},
        {"udt", CASS_VALUE_TYPE_UDT, &DEFAULTS, 4000, 0, 0, Support::ENC_UTF8, "udt", 11, 0},
        {"tuple", CASS_VALUE_TYPE_TUPLE, &DEFAULTS, 4000, 0, 0, Support::ENC_UTF8, "tuple", 12, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        const ConnectionSettings settings = Make(*row.m_setting);
        int16_t sqlType = 0;
        // An assertion that ends the test, because without a mapping sqlType would stay 0 and the
        // column below would be built from a type that does not exist.
        ASSERT_TRUE(CassandraTypeMapping::GetTableColumnSqlType(row.m_valueType, settings, sqlType));
        // The last argument makes the column nullable, which is checked further down. The native
        // type is passed beside the SQL type because several native types share one SQL type: a
        // udt and a varchar are both SQL_VARCHAR and differ only in name and custom code.
        Support::AutoPtr<DSI::DSIResultColumn> column = CassandraTypeMapping::MakeTableColumn(
            orvel_wstring(u"Cassandra"), orvel_wstring(u"ks"), orvel_wstring(u"t"), orvel_wstring(u"c"),
            settings, row.m_valueType, sqlType, true);
        const Support::SqlTypeMetadata* metadata = column->GetMetadata();
        // A uuid under ODBC 2 is SQL_VARCHAR and so does get its size of 38 compared; the default
        // uuid is SQL_GUID and is skipped.
        if ((SQL_TYPE_TIME != sqlType) && (SQL_GUID != sqlType))
        {
            EXPECT_EQ(row.m_columnSize, column->GetColumnSize());
        }
        if (0 != row.m_precision)
        {
            EXPECT_EQ(row.m_precision, metadata->m_precision);
        }
        // Compared without a condition, so a new row must give the true scale even where it is 0.
        EXPECT_EQ(row.m_scale, metadata->m_scale);
        // Only a decimal's values carry their own scale: its scale describes.
        EXPECT_EQ(CASS_VALUE_TYPE_DECIMAL == row.m_valueType, metadata->m_isScaleOfValue);
        if (Support::ENC_UNSET != row.m_encoding)
        {
            EXPECT_EQ(row.m_encoding, metadata->m_encoding);
        }
        if (0 != row.m_radix)
        {
            EXPECT_EQ(row.m_radix, metadata->m_numPrecRadix);
        }
        EXPECT_EQ(row.m_typeName, metadata->m_typeName.ToUtf8String());
        EXPECT_EQ(row.m_typeName, metadata->m_localTypeName.ToUtf8String());
        EXPECT_EQ(row.m_customType, metadata->m_customTypeCode);
        EXPECT_EQ(row.m_valueType, metadata->m_nativeType);
        // The sign is looked at for numbers only; for text, binary and date columns the flag is
        // not part of what this test promises.
        if (metadata->m_isExactNumeric || metadata->m_isInteger)
        {
            // Every Cassandra number is signed.
            EXPECT_FALSE(metadata->m_isUnsigned);
        }
        EXPECT_EQ(SQL_NULLABLE, column->IsNullable());
        EXPECT_EQ(SQL_ATTR_WRITE, column->GetUpdatable());
        EXPECT_FALSE(column->IsUnnamed());
        orvel_wstring label;
        // The label falls back to the column's name, as no alias was given.
        column->GetLabel(label);
        EXPECT_EQ("c", label.ToUtf8String());
    }
}

// MakeResultColumn takes no SQL type and finds it by itself, so a type without a mapping raises an
// error here, where the table path would already have stopped at a false return value.
TEST(CassandraTypeMappingTest, ResultColumnsAreDescribedAsTableColumnsAndRefuseCustomTypes)
{
    const ConnectionSettings settings;
    Support::AutoPtr<DSI::DSIResultColumn> column = CassandraTypeMapping::MakeResultColumn(
        orvel_wstring(u"Cassandra"), orvel_wstring(u"ks"), orvel_wstring(u"t"), orvel_wstring(u"c"), settings,
        CASS_VALUE_TYPE_VARCHAR, true);
    EXPECT_EQ(SQL_VARCHAR, column->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_NULLABLE, column->IsNullable());
    EXPECT_EQ(4000u, column->GetColumnSize());
    // The last argument decides nullability: false gives SQL_NO_NULLS, true gave SQL_NULLABLE
    // above. The column is a temporary that lives until the end of this whole expression, long
    // enough for IsNullable to be called on it.
    EXPECT_EQ(SQL_NO_NULLS, CassandraTypeMapping::MakeResultColumn(orvel_wstring(u"Cassandra"), orvel_wstring(u"ks"),
                                                                   orvel_wstring(u"t"), orvel_wstring(u"k"), settings,
                                                                   CASS_VALUE_TYPE_INT, false)
                                ->IsNullable());
    EXPECT_EQ("COUnsupportedType", RaisedKey([&]() {
                  CassandraTypeMapping::MakeResultColumn(orvel_wstring(u"Cassandra"), orvel_wstring(u"ks"),
                                                         orvel_wstring(u"t"), orvel_wstring(u"d"), settings,
                                                         CASS_VALUE_TYPE_CUSTOM, true);
              }));
}

// Covers the tables that link type names, value types and the categories 0 to 12. A category leads
// to one value type and back again, but not every value type has a category of its own, so the way
// from type to category can lose the type.
TEST(CassandraTypeMappingTest, NamesAndCustomTypeCodesLookUpBothWays)
{
    EXPECT_STREQ("udt", CassandraTypeMapping::GetCqlTypeName(CASS_VALUE_TYPE_UDT));
    EXPECT_STREQ("varchar", CassandraTypeMapping::GetCqlTypeName(CASS_VALUE_TYPE_VARCHAR));
    EXPECT_EQ("COUnsupportedType",
              RaisedKey([]() { CassandraTypeMapping::GetCqlTypeName(CASS_VALUE_TYPE_CUSTOM); }));
    // Names match in any letter case but only as a whole: "TIMEUUID" gives 7, while "timeuuids"
    // raises an error.
    EXPECT_EQ(7, CassandraTypeMapping::GetTypeCategoryByName("TIMEUUID"));
    EXPECT_EQ(0, CassandraTypeMapping::GetTypeCategoryByName("Ascii"));
    EXPECT_EQ("COUnsupportedType",
              RaisedKey([]() { CassandraTypeMapping::GetTypeCategoryByName("timeuuids"); }));
    // An int is a known CQL type but has no category name, so the lookup by name raises an error,
    // whereas the lookup by value type further down answers 0.
    EXPECT_EQ("COUnsupportedType", RaisedKey([]() { CassandraTypeMapping::GetTypeCategoryByName("int"); }));
    // Goes through each valid category, from ascii at 0 to tuple at 12. A category added to the
    // mapping needs this bound raised, and the failing 13 below moved.
    for (int16_t category = 0; category <= 12; ++category)
    {
        EXPECT_EQ(category, CassandraTypeMapping::GetTypeCategory(
                                CassandraTypeMapping::GetValueTypeOfCategory(category)));
    }
    // Int shares 0 with ascii, so turning an int into its category and back does not return an
    // int.
    EXPECT_EQ(0, CassandraTypeMapping::GetTypeCategory(CASS_VALUE_TYPE_INT));
    EXPECT_EQ("COUnsupportedType", RaisedKey([]() { CassandraTypeMapping::GetValueTypeOfCategory(13); }));
}

// Builds the table record by hand, without a schema reader, to show which records become columns
// and which of them may be null.
TEST(CassandraTypeMappingTest, TableColumnsSkipHiddenRecordsAndKeysAreNotNullable)
{
    CassandraTableRecord table;
    table.SetKeyspace("ks");
    table.SetTableName("t");
    CassandraColumnRecord key("id");
    // The key flag is what makes id not nullable.
    key.m_keyFlag = 1;
    key.m_valueType = CASS_VALUE_TYPE_INT;
    key.m_sqlType = SQL_INTEGER;
    // Only the hidden flag is set here, with no value type or SQL type, since a hidden record is
    // left out of the columns altogether.
    CassandraColumnRecord hidden("tags");
    hidden.m_isHidden = true;
    CassandraColumnRecord element("tags_value");
    element.m_kind = COLUMN_KIND_ELEMENT;
    element.m_valueType = CASS_VALUE_TYPE_VARCHAR;
    element.m_sqlType = SQL_VARCHAR;
    // The index record has the value type LIST and the SQL type INTEGER, the same pair the schema
    // reader produces for the index column of a list.
    CassandraColumnRecord index("tags_index");
    index.m_kind = COLUMN_KIND_LIST_INDEX;
    index.m_valueType = CASS_VALUE_TYPE_LIST;
    index.m_sqlType = SQL_INTEGER;
    CassandraColumnRecord plain("v");
    plain.m_valueType = CASS_VALUE_TYPE_BIGINT;
    plain.m_sqlType = SQL_BIGINT;
    // The adding order, not the order of declaration, sets the column order: the index goes in
    // before the element. Five records go in and tags is hidden, so the columns are id at 0,
    // tags_index at 1, tags_value at 2 and v at 3.
    for (const CassandraColumnRecord* record : {&key, &hidden, &index, &element, &plain})
    {
        table.AddColumn(*record);
    }
    DSI::DSIResultSetColumns columns;
    CassandraTypeMapping::BuildTableColumns(table, ConnectionSettings(), columns);
    // Must stop the test when the count is wrong, because the loop below reads columns 0 to 3
    // without checking.
    ASSERT_EQ(4, columns.GetColumnCount());
    const char* const names[] = {"id", "tags_index", "tags_value", "v"};
    // The index and element columns are not nullable although no key flag is set on them: their
    // kind alone decides it. Only the plain column v may be null.
    const int32_t nullable[] = {SQL_NO_NULLS, SQL_NO_NULLS, SQL_NO_NULLS, SQL_NULLABLE};
    for (uint16_t i = 0; i < 4; ++i)
    {
        orvel_wstring name;
        columns.GetColumn(i)->GetName(name);
        EXPECT_EQ(names[i], name.ToUtf8String());
        EXPECT_EQ(nullable[i], columns.GetColumn(i)->IsNullable());
        orvel_wstring text;
        // The catalog name was never set on the table record, so it is BuildTableColumns that
        // supplies it. The same string then receives the schema name, which must replace the old
        // content and not add to it.
        columns.GetColumn(i)->GetCatalogName(text);
        EXPECT_EQ("Cassandra", text.ToUtf8String());
        columns.GetColumn(i)->GetSchemaName(text);
        EXPECT_EQ("ks", text.ToUtf8String());
    }
    // The index column of a list holds the element's position: an int, as
    // SQLGetTypeInfo lists INTEGER.
    EXPECT_EQ("int", columns.GetColumn(1)->GetMetadata()->m_typeName.ToUtf8String());
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
