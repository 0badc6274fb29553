/*
 * Checks the factory that turns table IDs and column tags into metadata columns. MakeColumn builds
 * a single column from a tag, and the tests compare its name, type, length and nullability with
 * expected tables; MakeColumns builds a table's whole ordered set, which the fixture flattens to
 * text. The table ID and the ODBC or OLE DB naming mode select names, the table ID can also change
 * a type, and some lengths depend on connection properties. An unknown tag or, for whole sets, an
 * unknown table ID ends in an exception with a key and the offending number.
 */
#include "DSI/Client/DSIMetadataColumnFactory.h"

#include <gtest/gtest.h>

#include <string>

#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/DSI/DSITestStatement.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AttributeData;
using Support::AutoPtr;
using Support::AutoVector;
using Support::orvel_wstring;

// Flattening a column set to one string lets a single comparison cover names, tags, order and
// always-NULL kinds together, and a mismatch prints both sets in full. The statement and
// connection come from the base fixture.
class DSIMetadataColumnFactoryTest : public DSITestStatement
{
protected:
    // "NAME(tag)" per column, "N" after an always-NULL one, blank-separated.
    std::string Describe(int32_t tableId, bool oleDbNames)
    {
        AutoVector<DSIMetadataColumn> columns;
        DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), tableId, oleDbNames, columns);
        std::string text;
        for (DSIMetadataColumn* column : columns)
        {
            orvel_wstring name;
            column->GetName(name);
            // The blank goes in front of a column, and only once text holds something, so the
            // result has none at either end. Two columns, the first always NULL, give
            // "TABLE_CAT(0)N TABLE_SCHEM(1)".
            text += (text.empty() ? "" : " ") + name.ToUtf8String() + "(" +
                    std::to_string(column->GetColumnTag()) + ")" +
                    ((METADATA_COLUMN_ALWAYS_NULL == column->GetColumnKind()) ? "N" : "");
        }
        return text;
    }
};

TEST_F(DSIMetadataColumnFactoryTest, EveryTagHasItsTypeLengthAndNullability)
{
    // With the connection's defaults: the catalog, column, procedure, table
    // and user name lengths are 0 (1024), identifier 255, schema 256.
    const struct
    {
        // The rows run from 0 to 110 with gaps at 51, 52, 67 to 70, 73 and 74, the same tags that
        // TagsWithoutAColumnAreRefused expects to fail. A newly defined tag has to move from that
        // list to this table.
        int32_t m_tag;
        // A name does not identify a column: TABLE_CAT belongs to tags 0 and 29 here, and
        // IS_NULLABLE to 27 (text) and 110 (bit). Failures therefore print the tag.
        const char16_t* m_name; // as in the columns table, ODBC naming
        // ODBC type codes: -9 is wide varchar, -8 wide char, -7 bit, -11 GUID, 4 integer, 5
        // smallint and 93 timestamp.
        int16_t m_sqlType;
        // Compared for types 4 and 5 alone. On other rows the value is a filler that no
        // expectation reads.
        bool m_isUnsigned;
        // Usually a character length, but it is not tied to text types: tag 107 is an integer with
        // 128 and tag 110 a bit with 254, while the other non-text rows have 0. Text rows whose
        // length follows a name limit change with the connection, as
        // NameLengthsComeFromTheConnection shows for the catalog.
        uint32_t m_length;
        // 1 means the column may be NULL and 0 that it may not, the values of ODBC's SQL_NULLABLE
        // and SQL_NO_NULLS.
        int32_t m_nullable;
    } rows[] = {
        {0, u"TABLE_CAT", -9, false, 1024, 1},
        {1, u"TABLE_SCHEM", -9, false, 256, 1},
        // Never NULL in a result that lists columns.
        {2, u"TABLE_NAME", -9, false, 1024, 0},
        {3, u"TABLE_TYPE", -9, false, 32, 1},
        {4, u"REMARKS", -9, false, 254, 1},
        {5, u"PROCEDURE_NAME", -9, false, 1024, 0},
        {6, u"NUM_INPUT_PARAMS", 4, false, 0, 1},
        {7, u"NUM_OUTPUT_PARAMS", 4, false, 0, 1},
        {8, u"NUM_RESULT_SETS", 4, false, 0, 1},
        {9, u"PROCEDURE_TYPE", 5, false, 0, 1},
        {10, u"COLUMN_NAME", -9, false, 1024, 0},
        {11, u"GRANTOR", -9, false, 1024, 1},
        {12, u"GRANTEE", -9, false, 1024, 0},
        {13, u"PRIVILEGE", -9, false, 32, 0},
        {14, u"IS_GRANTABLE", -9, false, 3, 1},
        {15, u"DATA_TYPE", 5, false, 0, 0},
        {16, u"TYPE_NAME", -9, false, 128, 0},
        {17, u"COLUMN_SIZE", 4, false, 0, 1},
        {18, u"BUFFER_LENGTH", 4, false, 0, 1},
        {19, u"DECIMAL_DIGITS", 5, false, 0, 1},
        {20, u"NUM_PREC_RADIX", 5, false, 0, 1}, // SMALLINT in SQLColumns
        {21, u"NULLABLE", 5, false, 0, 0},
        {22, u"COLUMN_DEF", -9, false, 4000, 1},
        {23, u"SQL_DATA_TYPE", 5, false, 0, 0},
        {24, u"SQL_DATETIME_SUB", 5, false, 0, 1},
        {25, u"CHAR_OCTET_LENGTH", 4, false, 0, 1},
        {26, u"ORDINAL_POSITION", 4, false, 0, 0},
        {27, u"IS_NULLABLE", -9, false, 254, 1},
        {28, u"COLUMN_TYPE", 5, false, 0, 0},
        {29, u"TABLE_CAT", -9, false, 1024, 1},
        {30, u"TABLE_SCHEM", -9, false, 256, 1},
        {31, u"TABLE_NAME", -9, false, 1024, 0},
        {32, u"COLUMN_NAME", -9, false, 1024, 0},
        {33, u"PK_NAME", -9, false, 1024, 1},
        {34, u"FKTABLE_CAT", -9, false, 1024, 1},
        {35, u"FKTABLE_SCHEM", -9, false, 256, 1},
        {36, u"FKTABLE_NAME", -9, false, 1024, 0},
        {37, u"FKCOLUMN_NAME", -9, false, 1024, 0},
        {38, u"KEY_SEQ", 5, false, 0, 0},
        {39, u"UPDATE_RULE", 5, false, 0, 1},
        {40, u"DELETE_RULE", 5, false, 0, 1},
        {41, u"FK_NAME", -9, false, 1024, 1},
        {42, u"DEFERRABILITY", 5, false, 0, 1},
        {43, u"NON_UNIQUE", 5, false, 0, 1},
        {44, u"INDEX_QUALIFIER", -9, false, 255, 1},
        {45, u"INDEX_NAME", -9, false, 1024, 1},
        {46, u"TYPE", 5, false, 0, 0},
        {47, u"ASC_OR_DESC", -8, false, 1, 1},
        {48, u"CARDINALITY", 4, false, 0, 1},
        {49, u"PAGES", 4, false, 0, 1},
        {50, u"FILTER_CONDITION", -9, false, 1024, 1},
        {53, u"LITERAL_PREFIX", -9, false, 32, 1},
        {54, u"LITERAL_SUFFIX", -9, false, 32, 1},
        {55, u"CREATE_PARAMS", -9, false, 32, 1},
        {56, u"CASE_SENSITIVE", 5, false, 0, 0},
        {57, u"SEARCHABLE", 5, false, 0, 0},
        {58, u"UNSIGNED_ATTRIBUTE", 5, false, 0, 1},
        {59, u"FIXED_PREC_SCALE", 5, false, 0, 0},
        {60, u"AUTO_UNIQUE_VALUE", 5, false, 0, 1},
        {61, u"LOCAL_TYPE_NAME", -9, false, 128, 1},
        {62, u"MINIMUM_SCALE", 5, false, 0, 1},
        {63, u"MAXIMUM_SCALE", 5, false, 0, 1},
        {64, u"INTERVAL_PRECISION", 5, false, 0, 1},
        {65, u"SCOPE", 5, false, 0, 1},
        {66, u"PSEUDO_COLUMN", 5, false, 0, 1},
        {71, u"IS RESULT SET COLUMN", 5, true, 0, 0},
        {72, u"USER_DATA_TYPE", 5, true, 0, 0},
        {75, u"DATE_CREATED", 93, false, 0, 1},
        {76, u"DATE_MODIFIED", 93, false, 0, 1},
        {77, u"COLUMN_HASDEFAULT", -7, false, 0, 0},
        {78, u"COLUMN_FLAGS", 4, true, 0, 0},
        {79, u"NUMERIC_PRECISION", 4, false, 0, 1},
        {80, u"NUMERIC_SCALE", 5, false, 0, 1},
        {81, u"DATETIME_PRECISION", 4, true, 0, 1},
        {82, u"CHARACTER_SET_CATALOG", -9, false, 1024, 1},
        {83, u"CHARACTER_SET_SCHEMA", -9, false, 256, 1},
        {84, u"COLLATION_CATALOG", -9, false, 1024, 1},
        {85, u"COLLATION_SCHEMA", -9, false, 256, 1},
        {86, u"COLLATION_NAME", -9, false, 128, 1},
        {87, u"DOMAIN_CATALOG", -9, false, 1024, 1},
        {88, u"DOMAIN_SCHEMA", -9, false, 256, 1},
        {89, u"DOMAIN_NAME", -9, false, 128, 1},
        {90, u"CHARACTER_SET_NAME", -9, false, 128, 1},
        {91, u"PROCEDURE_DEFINITION", -9, false, 4000, 0},
        {92, u"SCHEMA_OWNER", -9, false, 1024, 0},
        {93, u"IS_LONG", -7, false, 0, 0},
        {94, u"BEST_MATCH", -7, false, 0, 0},
        {95, u"IS_FIXEDLENGTH", -7, false, 0, 0},
        {96, u"PK_COLUMN_GUID", -11, false, 0, 0},
        {97, u"FK_COLUMN_GUID", -11, false, 0, 0},
        {98, u"TABLE_GUID", -11, false, 0, 0},
        {99, u"TYPE_GUID", -11, false, 0, 0},
        {100, u"COLUMN_PROPID", 4, true, 0, 0},
        {101, u"ROWSET_NUMBER", 4, true, 0, 0},
        {102, u"TYPELIB", -8, false, 128, 0},
        {103, u"VERSION", -8, false, 128, 0},
        {104, u"DEFAULT_CHARACTER_SET_CATALOG", -8, false, 1024, 0},
        {105, u"DEFAULT_CHARACTER_SET_SCHEMA", -8, false, 256, 0},
        {106, u"DEFAULT_CHARACTER_SET_NAME", -8, false, 128, 0},
        {107, u"CHARACTER_MAXIMUM_LENGTH", 4, true, 128, 1},
        {108, u"PK_COLUMN_PROPID", 4, true, 0, 0},
        {109, u"FK_COLUMN_PROPID", 4, true, 0, 0},
        {110, u"IS_NULLABLE", -7, false, 254, 1},
    };
    size_t defined = 0;
    for (const auto& row : rows)
    {
        // The columns table has to stay fixed, because the ID decides some names and types: tag 29
        // is TABLE_CAT here but PKTABLE_CAT in the foreign keys table, and tag 26 is an integer
        // here but a smallint in the statistics table.
        AutoPtr<DSIMetadataColumn> column =
            DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), METADATA_COLUMNS, row.m_tag, 200, false);
        orvel_wstring name;
        orvel_wstring label;
        // A non-empty start value proves that GetTableName clears its output; with an empty one
        // the check below would pass even if the call did nothing.
        orvel_wstring tableName(u"x");
        column->GetName(name);
        column->GetLabel(label);
        column->GetTableName(tableName);
        EXPECT_EQ(orvel_wstring(row.m_name), name) << row.m_tag;
        EXPECT_EQ(name, label) << row.m_tag;
        EXPECT_TRUE(tableName.IsEmpty()) << row.m_tag;
        EXPECT_EQ(row.m_sqlType, column->GetMetadata()->GetSqlType()) << row.m_tag;
        if ((4 == row.m_sqlType) || (5 == row.m_sqlType))
        {
            // Only the integers take the flag; other types have their own.
            EXPECT_EQ(row.m_isUnsigned, column->GetMetadata()->m_isUnsigned) << row.m_tag;
        }
        EXPECT_EQ(row.m_length, column->GetColumnMetadata()->m_columnLength) << row.m_tag;
        EXPECT_EQ(row.m_nullable, column->IsNullable()) << row.m_tag;
        EXPECT_EQ(0, column->GetSearchable()) << row.m_tag;
        EXPECT_EQ(0, column->GetUpdatable()) << row.m_tag;
        EXPECT_FALSE(column->IsUnnamed()) << row.m_tag;
        // Holds for numbers, bits and GUIDs as well as text: the loop asks it of every row, so a
        // caller gets a collation object whatever the column type.
        EXPECT_FALSE(column->GetCollation().IsNull()) << row.m_tag;
        EXPECT_EQ(row.m_tag, column->GetColumnTag());
        ++defined;
    }
    // Tags 0 to 110 are 111 numbers, and the 8 gaps leave 103. The count catches a row that was
    // dropped or added by mistake, which the loop alone would accept.
    EXPECT_EQ(103u, defined);
}

// Two columns change their ODBC type with the table.
TEST_F(DSIMetadataColumnFactoryTest, TypesThatFollowTheTable)
{
    // ORDINAL_POSITION is an integer in the two column listings and a smallint in statistics;
    // NUM_PREC_RADIX is a smallint in those listings and an integer in type info. Code that binds
    // these columns by tag alone would pick the wrong type for one of the tables.
    const struct
    {
        int32_t m_tableId;
        int32_t m_tag;
        int16_t m_sqlType;
    } cases[] = {
        {METADATA_COLUMNS, TAG_ORDINAL_POSITION, 4},      {METADATA_PROCEDURE_COLUMNS, TAG_ORDINAL_POSITION, 4},
        {METADATA_STATISTICS, TAG_ORDINAL_POSITION, 5},   {METADATA_COLUMNS, TAG_NUM_PREC_RADIX, 5},
        {METADATA_PROCEDURE_COLUMNS, TAG_NUM_PREC_RADIX, 5}, {METADATA_TYPE_INFO, TAG_NUM_PREC_RADIX, 4},
    };
    for (const auto& row : cases)
    {
        AutoPtr<DSIMetadataColumn> column =
            DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), row.m_tableId, row.m_tag, 200, false);
        EXPECT_EQ(row.m_sqlType, column->GetMetadata()->GetSqlType()) << row.m_tableId << "/" << row.m_tag;
    }
}

// Covers the gaps inside the tag range and the first number beyond either end, 111 and -1, so that
// neither a hole nor an overrun yields a column with invented properties.
TEST_F(DSIMetadataColumnFactoryTest, TagsWithoutAColumnAreRefused)
{
    for (int32_t tag : {51, 52, 67, 68, 69, 70, 73, 74, 111, -1})
    {
        try
        {
            DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), METADATA_TABLES, tag, 200, false);
            ADD_FAILURE() << tag;
        }
        catch (const DSIException& exception)
        {
            EXPECT_EQ(orvel_wstring(u"InvalidColumnTag"), exception.GetMessageKey());
            // The exception names the tag in decimal text, so 51 arrives as "51" and -1 as "-1".
            EXPECT_EQ(orvel_wstring::FromUtf8(std::to_string(tag)), exception.GetMessageParameters().at(0));
        }
    }
}

// The table ID and the naming mode act separately. TAG_PK_TABLE_NAME has two names under foreign
// keys but the plain TABLE_NAME in both modes under primary keys, where there is no second table
// to tell it from; TAG_PROPID depends on the table and not on the mode.
TEST_F(DSIMetadataColumnFactoryTest, NamesFollowTheTableAndTheNamingMode)
{
    const struct
    {
        // The last row uses ID 99, which is no catalog table: MakeColumn accepts it and falls back
        // to the general names, TABLE_CAT and TABLE_CATALOG, whereas MakeColumns refuses an
        // unknown ID such as 15.
        int32_t m_tableId;
        int32_t m_tag;
        const char16_t* m_odbc;
        const char16_t* m_oleDb;
    } rows[] = {
        {METADATA_PROCEDURE_COLUMNS, TAG_CATALOG_NAME, u"PROCEDURE_CAT", u"PROCEDURE_CATALOG"},
        {METADATA_CATALOGS_ONLY, TAG_CATALOG_NAME, u"TABLE_CAT", u"CATALOG_NAME"},
        {METADATA_CATALOGS_ONLY, TAG_SCHEMA_NAME, u"TABLE_SCHEM", u"TABLE_SCHEMA"},
        {METADATA_CATALOG_SCHEMAS_ONLY, TAG_SCHEMA_NAME, u"TABLE_SCHEM", u"SCHEMA_NAME"},
        {METADATA_TABLES, TAG_PROPID, u"TABLE_PROPID", u"TABLE_PROPID"},
        {METADATA_COLUMNS, TAG_PROPID, u"COLUMN_PROPID", u"COLUMN_PROPID"},
        {METADATA_FOREIGN_KEYS, TAG_PK_TABLE_NAME, u"PKTABLE_NAME", u"PK_TABLE_NAME"},
        {METADATA_PRIMARY_KEYS, TAG_PK_TABLE_NAME, u"TABLE_NAME", u"TABLE_NAME"},
        {METADATA_PRIMARY_KEYS, TAG_KEY_SEQ, u"KEY_SEQ", u"ORDINAL"},
        {99, TAG_CATALOG_NAME, u"TABLE_CAT", u"TABLE_CATALOG"},
    };
    for (const auto& row : rows)
    {
        for (bool oleDb : {false, true})
        {
            orvel_wstring name;
            // The column is a temporary that dies at the end of this statement, so its name is
            // fetched within the same expression.
            DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), row.m_tableId, row.m_tag, 201, oleDb)
                ->GetName(name);
            EXPECT_EQ(orvel_wstring(oleDb ? row.m_oleDb : row.m_odbc), name)
                << row.m_tableId << "/" << row.m_tag;
        }
    }
    // The kind is stored as given, with no check against known kinds: 777 comes back as 777.
    // Deciding what a kind means is left to the code that reads the column.
    EXPECT_EQ(777,
              DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), 0, 0, 777, false)->GetColumnKind());
}

// Property 66 sets the catalog name length. A new column is made after each change, so the test
// covers the length a column is created with and says nothing about columns that already exist.
TEST_F(DSIMetadataColumnFactoryTest, NameLengthsComeFromTheConnection)
{
    m_connection->SetProperty(66, AttributeData::MakeNewUInt16AttributeData(40));
    EXPECT_EQ(40u, DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), 0, TAG_CATALOG_NAME, 200, false)
                       ->GetColumnMetadata()
                       ->m_columnLength);
    // 0 is how the connection says that it gives no limit, and the column then gets 1024 instead
    // of a zero length.
    m_connection->SetProperty(66, AttributeData::MakeNewUInt16AttributeData(0));
    EXPECT_EQ(1024u, DSIMetadataColumnFactory::MakeColumn(m_statement.Get(), 0, TAG_CATALOG_NAME, 200, false)
                         ->GetColumnMetadata()
                         ->m_columnLength);
}

// The expected strings follow Describe's format, and their order matters as much as their names,
// since a result addresses its columns by position: ASC_OR_DESC is the tenth entry of table 10 and
// so column 9 there. The tag ties the two namings together, as in REMARKS(4) and DESCRIPTION(4).
TEST_F(DSIMetadataColumnFactoryTest, EveryTableHasItsColumnSetInBothNamings)
{
    const struct
    {
        // IDs 0 to 14 are covered without a gap; a new catalog table needs a row here and a change
        // to the refused IDs in the last test, which begins at 15.
        int32_t m_tableId;
        // For tables 1, 2, 3 and 14 the ODBC set keeps the five columns of table 0 and marks the
        // ones the table does not supply with N, so their positions stay the same across these
        // listings.
        const char* m_odbc;
        // The OLE DB sets differ in size and order too: table 1 shrinks to two columns, and table
        // 4 starts with GRANTOR instead of the catalog. A position found in one mode must not be
        // used in the other.
        const char* m_oleDb;
    } rows[] = {
        {0, "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) TABLE_TYPE(3) REMARKS(4)",
         "TABLE_CATALOG(0) TABLE_SCHEMA(1) TABLE_NAME(2) TABLE_TYPE(3) TABLE_GUID(98)N DESCRIPTION(4) "
         "TABLE_PROPID(100)N DATE_CREATED(75)N DATE_MODIFIED(76)N"},
        {1, "TABLE_CAT(0) TABLE_SCHEM(1)N TABLE_NAME(2)N TABLE_TYPE(3)N REMARKS(4)N",
         "CATALOG_NAME(0) DESCRIPTION(4)"},
        {2, "TABLE_CAT(0)N TABLE_SCHEM(1) TABLE_NAME(2)N TABLE_TYPE(3)N REMARKS(4)N",
         "TABLE_CATALOG(0)N TABLE_SCHEMA(1) SCHEMA_OWNER(92)N DEFAULT_CHARACTER_SET_CATALOG(104)N "
         "DEFAULT_CHARACTER_SET_SCHEMA(105)N DEFAULT_CHARACTER_SET_NAME(106)N"},
        {3, "TABLE_CAT(0)N TABLE_SCHEM(1)N TABLE_NAME(2)N TABLE_TYPE(3) REMARKS(4)N",
         "TABLE_CATALOG(0)N TABLE_SCHEMA(1)N TABLE_NAME(2)N TABLE_TYPE(3) DESCRIPTION(4)N"},
        {4,
         "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) GRANTOR(11) GRANTEE(12) PRIVILEGE(13) IS_GRANTABLE(14)",
         "GRANTOR(11) GRANTEE(12) TABLE_CATALOG(0) TABLE_SCHEMA(1) TABLE_NAME(2) PRIVILEGE_TYPE(13) "
         "IS_GRANTABLE(14)"},
        {5,
         "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) COLUMN_NAME(10) DATA_TYPE(15) TYPE_NAME(16) "
         "COLUMN_SIZE(17) BUFFER_LENGTH(18) DECIMAL_DIGITS(19) NUM_PREC_RADIX(20) NULLABLE(21) REMARKS(4) "
         "COLUMN_DEF(22) SQL_DATA_TYPE(23) SQL_DATETIME_SUB(24) CHAR_OCTET_LENGTH(25) ORDINAL_POSITION(26) "
         "IS_NULLABLE(27) USER_DATA_TYPE(72)",
         "TABLE_CATALOG(0) TABLE_SCHEMA(1) TABLE_NAME(2) COLUMN_NAME(10) TABLE_GUID(98)N COLUMN_PROPID(100)N "
         "ORDINAL_POSITION(26) COLUMN_HASDEFAULT(77)N COLUMN_DEFAULT(22) COLUMN_FLAGS(78)N IS_NULLABLE(27) "
         "DATA_TYPE(15) TYPE_GUID(99)N CHARACTER_MAXIMUM_LENGTH(107)N CHARACTER_OCTET_LENGTH(25) "
         "NUMERIC_PRECISION(79)N NUMERIC_SCALE(80)N DATETIME_PRECISION(81)N CHARACTER_SET_CATALOG(82)N "
         "CHARACTER_SET_SCHEMA(83)N CHARACTER_SET_NAME(90)N COLLATION_CATALOG(84)N COLLATION_SCHEMA(85)N "
         "COLLATION_NAME(86)N DOMAIN_CATALOG(87)N DOMAIN_SCHEMA(88)N DOMAIN_NAME(89)N DESCRIPTION(4) "
         "UNSIGNED_ATTRIBUTE(58)"},
        {6,
         "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) COLUMN_NAME(10) GRANTOR(11) GRANTEE(12) PRIVILEGE(13) "
         "IS_GRANTABLE(14)",
         "GRANTOR(11) GRANTEE(12) TABLE_CATALOG(0) TABLE_SCHEMA(1) TABLE_NAME(2) COLUMN_NAME(10) "
         "TABLE_GUID(98)N COLUMN_PROPID(100)N PRIVILEGE_TYPE(13) IS_GRANTABLE(14)"},
        {7,
         "PKTABLE_CAT(29) PKTABLE_SCHEM(30) PKTABLE_NAME(31) PKCOLUMN_NAME(32) FKTABLE_CAT(34) "
         "FKTABLE_SCHEM(35) FKTABLE_NAME(36) FKCOLUMN_NAME(37) KEY_SEQ(38) UPDATE_RULE(39) DELETE_RULE(40) "
         "FK_NAME(41) PK_NAME(33) DEFERRABILITY(42)",
         "PK_TABLE_CATALOG(29) PK_TABLE_SCHEMA(30) PK_TABLE_NAME(31) PK_COLUMN_NAME(32) PK_COLUMN_GUID(96)N "
         "PK_COLUMN_PROPID(108)N FK_TABLE_CATALOG(34) FK_TABLE_SCHEMA(35) FK_TABLE_NAME(36) "
         "FK_COLUMN_NAME(37) FK_COLUMN_GUID(97)N FK_COLUMN_PROPID(109)N ORDINAL(38) UPDATE_RULE(39) "
         "DELETE_RULE(40) PK_NAME(33) FK_NAME(41) DEFERRABILITY(42)"},
        {8, "TABLE_CAT(29) TABLE_SCHEM(30) TABLE_NAME(31) COLUMN_NAME(32) KEY_SEQ(38) PK_NAME(33)",
         "TABLE_CATALOG(29) TABLE_SCHEMA(30) TABLE_NAME(31) COLUMN_NAME(32) TABLE_GUID(98)N "
         "COLUMN_PROPID(100)N ORDINAL(38) PK_NAME(33)"},
        {9,
         "SCOPE(65) COLUMN_NAME(10) DATA_TYPE(15) TYPE_NAME(16) COLUMN_SIZE(17) BUFFER_LENGTH(18) "
         "DECIMAL_DIGITS(19) PSEUDO_COLUMN(66)",
         "SCOPE(65) COLUMN_NAME(10) DATA_TYPE(15) TYPE_NAME(16) COLUMN_SIZE(17) BUFFER_LENGTH(18) "
         "DECIMAL_DIGITS(19) PSEUDO_COLUMN(66)"},
        {10,
         "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) NON_UNIQUE(43) INDEX_QUALIFIER(44) INDEX_NAME(45) "
         "TYPE(46) ORDINAL_POSITION(26) COLUMN_NAME(10) ASC_OR_DESC(47) CARDINALITY(48) PAGES(49) "
         "FILTER_CONDITION(50)",
         "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2) NON_UNIQUE(43) INDEX_QUALIFIER(44) INDEX_NAME(45) "
         "TYPE(46) ORDINAL_POSITION(26) COLUMN_NAME(10) ASC_OR_DESC(47) CARDINALITY(48) PAGES(49) "
         "FILTER_CONDITION(50)"},
        {11,
         "PROCEDURE_CAT(0) PROCEDURE_SCHEM(1) PROCEDURE_NAME(5) NUM_INPUT_PARAMS(6) NUM_OUTPUT_PARAMS(7) "
         "NUM_RESULT_SETS(8) REMARKS(4) PROCEDURE_TYPE(9)",
         "PROCEDURE_CATALOG(0) PROCEDURE_SCHEMA(1) PROCEDURE_NAME(5) PROCEDURE_TYPE(9) "
         "PROCEDURE_DEFINITION(91)N DESCRIPTION(4) DATE_CREATED(75)N DATE_MODIFIED(76)N"},
        {12,
         "PROCEDURE_CAT(0) PROCEDURE_SCHEM(1) PROCEDURE_NAME(5) COLUMN_NAME(10) COLUMN_TYPE(28) "
         "DATA_TYPE(15) TYPE_NAME(16) COLUMN_SIZE(17) BUFFER_LENGTH(18) DECIMAL_DIGITS(19) "
         "NUM_PREC_RADIX(20) NULLABLE(21) REMARKS(4) COLUMN_DEF(22) SQL_DATA_TYPE(23) SQL_DATETIME_SUB(24) "
         "CHAR_OCTET_LENGTH(25) ORDINAL_POSITION(26) IS_NULLABLE(27) IS RESULT SET COLUMN(71) "
         "USER_DATA_TYPE(72)",
         "PROCEDURE_CATALOG(0) PROCEDURE_SCHEMA(1) PROCEDURE_NAME(5) COLUMN_NAME(10) TABLE_GUID(98)N "
         "COLUMN_PROPID(100)N ROWSET_NUMBER(101)N ORDINAL_POSITION(26) IS_NULLABLE(110) DATA_TYPE(15) "
         "TYPE_GUID(99)N CHARACTER_MAXIMUM_LENGTH(107)N CHARACTER_OCTET_LENGTH(25) NUMERIC_PRECISION(79)N "
         "NUMERIC_SCALE(80)N DESCRIPTION(4) UNSIGNED_ATTRIBUTE(58)"},
        {13,
         "TYPE_NAME(16) DATA_TYPE(15) COLUMN_SIZE(17) LITERAL_PREFIX(53) LITERAL_SUFFIX(54) "
         "CREATE_PARAMS(55) NULLABLE(21) CASE_SENSITIVE(56) SEARCHABLE(57) UNSIGNED_ATTRIBUTE(58) "
         "FIXED_PREC_SCALE(59) AUTO_UNIQUE_VALUE(60) LOCAL_TYPE_NAME(61) MINIMUM_SCALE(62) MAXIMUM_SCALE(63) "
         "SQL_DATA_TYPE(23) SQL_DATETIME_SUB(24) NUM_PREC_RADIX(20) INTERVAL_PRECISION(64) "
         "USER_DATA_TYPE(72)",
         "TYPE_NAME(16) DATA_TYPE(15) COLUMN_SIZE(17) LITERAL_PREFIX(53) LITERAL_SUFFIX(54) "
         "CREATE_PARAMS(55) NULLABLE(21) CASE_SENSITIVE(56) SEARCHABLE(57) UNSIGNED_ATTRIBUTE(58) "
         "FIXED_PREC_SCALE(59) AUTO_UNIQUE_VALUE(60) LOCAL_TYPE_NAME(61) MINIMUM_SCALE(62) MAXIMUM_SCALE(63) "
         "TABLE_GUID(98)N TYPELIB(102)N VERSION(103)N IS_LONG(93) BEST_MATCH(94) IS_FIXEDLENGTH(95)"},
        {14, "TABLE_CAT(0) TABLE_SCHEM(1) TABLE_NAME(2)N TABLE_TYPE(3)N REMARKS(4)N",
         "CATALOG_NAME(0) SCHEMA_NAME(1) SCHEMA_OWNER(92)N DEFAULT_CHARACTER_SET_CATALOG(104)N "
         "DEFAULT_CHARACTER_SET_SCHEMA(105)N DEFAULT_CHARACTER_SET_NAME(106)N"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_odbc, Describe(row.m_tableId, false)) << row.m_tableId;
        // The special-columns and statistics tables have one format, named
        // the ODBC way under both modes.
        const bool oneFormat =
            (METADATA_SPECIAL_COLUMNS == row.m_tableId) || (METADATA_STATISTICS == row.m_tableId);
        EXPECT_EQ(oneFormat ? row.m_odbc : row.m_oleDb, Describe(row.m_tableId, true)) << row.m_tableId;
    }
}

// 15 is the first number after the last table and -1 the first below table 0. The refusal has to
// come before anything is appended, so that a caller who catches the exception holds an empty
// vector and not a partial set.
TEST_F(DSIMetadataColumnFactoryTest, TableIdsOutsideTheCatalogAreRefusedBeforeAnyColumn)
{
    for (int32_t tableId : {15, -1})
    {
        AutoVector<DSIMetadataColumn> columns;
        try
        {
            DSIMetadataColumnFactory::MakeColumns(m_statement.Get(), tableId, false, columns);
            ADD_FAILURE() << tableId;
        }
        catch (const DSIException& exception)
        {
            EXPECT_EQ(orvel_wstring(u"InvalidMetadataTableID"), exception.GetMessageKey());
            EXPECT_EQ(orvel_wstring::FromUtf8(std::to_string(tableId)),
                      exception.GetMessageParameters().at(0));
        }
        EXPECT_TRUE(columns.empty());
    }
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
