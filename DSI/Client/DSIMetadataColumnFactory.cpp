/*
 * Builds the column list of a catalog result in its ODBC or OLE DB form from constant tables.
 * MakeColumns takes the table id to a list of tags and calls MakeColumn for each in order; that
 * looks up the tag's definition, settles name, type, length and nullability, and returns a
 * DSIMetadataColumn carrying the tag and its kind. One tag may serve several tables, so what
 * depends on the table is decided in NameFor, SqlTypeFor and IsNeverNull and not in the
 * definition. Maximum name lengths come from properties of the statement's connection.
 */
#include "DSI/Client/DSIMetadataColumnFactory.h"

#include <vector>

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// ODBC SQL type codes, which MakeColumn passes on to the type metadata factory; their values are
// fixed by ODBC and must not be renumbered.
constexpr int16_t WVARCHAR = -9;
constexpr int16_t WCHAR = -8;
constexpr int16_t GUID = -11;
constexpr int16_t BIT = -7;
constexpr int16_t INTEGER = 4;
constexpr int16_t SMALLINT = 5;
constexpr int16_t TIMESTAMP = 93;

// Connection properties that hold the maximum name lengths.
constexpr uint16_t CATALOG = 66;
// Also the limit for key names, index names and the filter condition, which have no length class
// of their own.
constexpr uint16_t COLUMN = 68;
constexpr uint16_t IDENTIFIER = 76;
constexpr uint16_t PROCEDURE = 78;
constexpr uint16_t SCHEMA = 81;
constexpr uint16_t TABLE = 83;
constexpr uint16_t USER = 85;

// Length for a name whose connection property is 0, so that no name column is described with
// length 0.
constexpr uint16_t NAME_LENGTH_DEFAULT = 1024;

// What is known of a tag whatever table it appears in. The row for TAG_TABLE_NAME, for example,
// says WVARCHAR, the TABLE length property and nullable; MakeColumn then adjusts the nullability
// for the table.
struct ColumnDefinition
{
    // The lookup key; the same name can occur under several tags, as TABLE_CAT does for
    // TAG_CATALOG_NAME and TAG_PK_CATALOG_NAME.
    int32_t m_tag;
    const char16_t* m_name; // the ODBC name; see NameFor for the ones that change
    // SqlTypeFor may replace it for TAG_ORDINAL_POSITION and TAG_NUM_PREC_RADIX.
    int16_t m_sqlType;
    bool m_isUnsigned;
    uint16_t m_lengthProperty; // a name-length class, or 0 for m_length
    uint32_t m_length;
    // IsNeverNull can turn a true into not nullable for a given table; a false holds for every
    // table.
    bool m_isNullable;
};

// clang-format off
const ColumnDefinition COLUMN_DEFINITIONS[] = {
    {TAG_CATALOG_NAME, u"TABLE_CAT", WVARCHAR, false, CATALOG, 0, true},
    {TAG_SCHEMA_NAME, u"TABLE_SCHEM", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_TABLE_NAME, u"TABLE_NAME", WVARCHAR, false, TABLE, 0, true},
    {TAG_TABLE_TYPE, u"TABLE_TYPE", WVARCHAR, false, 0, 32, true},
    {TAG_REMARKS, u"REMARKS", WVARCHAR, false, 0, 254, true},
    {TAG_PROCEDURE_NAME, u"PROCEDURE_NAME", WVARCHAR, false, PROCEDURE, 0, false},
    {TAG_NUM_INPUT_PARAMS, u"NUM_INPUT_PARAMS", INTEGER, false, 0, 0, true},
    {TAG_NUM_OUTPUT_PARAMS, u"NUM_OUTPUT_PARAMS", INTEGER, false, 0, 0, true},
    {TAG_NUM_RESULT_SETS, u"NUM_RESULT_SETS", INTEGER, false, 0, 0, true},
    {TAG_PROCEDURE_TYPE, u"PROCEDURE_TYPE", SMALLINT, false, 0, 0, true},
    {TAG_COLUMN_NAME, u"COLUMN_NAME", WVARCHAR, false, COLUMN, 0, false},
    {TAG_GRANTOR, u"GRANTOR", WVARCHAR, false, USER, 0, true},
    {TAG_GRANTEE, u"GRANTEE", WVARCHAR, false, USER, 0, false},
    {TAG_PRIVILEGE, u"PRIVILEGE", WVARCHAR, false, 0, 32, false},
    {TAG_IS_GRANTABLE, u"IS_GRANTABLE", WVARCHAR, false, 0, 3, true},
    {TAG_DATA_TYPE, u"DATA_TYPE", SMALLINT, false, 0, 0, false},
    {TAG_TYPE_NAME, u"TYPE_NAME", WVARCHAR, false, 0, 128, false},
    {TAG_COLUMN_SIZE, u"COLUMN_SIZE", INTEGER, false, 0, 0, true},
    {TAG_BUFFER_LENGTH, u"BUFFER_LENGTH", INTEGER, false, 0, 0, true},
    {TAG_DECIMAL_DIGITS, u"DECIMAL_DIGITS", SMALLINT, false, 0, 0, true},
    {TAG_NUM_PREC_RADIX, u"NUM_PREC_RADIX", INTEGER, false, 0, 0, true},
    {TAG_NULLABLE, u"NULLABLE", SMALLINT, false, 0, 0, false},
    {TAG_COLUMN_DEF, u"COLUMN_DEF", WVARCHAR, false, 0, 4000, true},
    {TAG_SQL_DATA_TYPE, u"SQL_DATA_TYPE", SMALLINT, false, 0, 0, false},
    {TAG_SQL_DATETIME_SUB, u"SQL_DATETIME_SUB", SMALLINT, false, 0, 0, true},
    {TAG_CHAR_OCTET_LENGTH, u"CHAR_OCTET_LENGTH", INTEGER, false, 0, 0, true},
    {TAG_ORDINAL_POSITION, u"ORDINAL_POSITION", INTEGER, false, 0, 0, false},
    {TAG_IS_NULLABLE, u"IS_NULLABLE", WVARCHAR, false, 0, 254, true},
    {TAG_COLUMN_TYPE, u"COLUMN_TYPE", SMALLINT, false, 0, 0, false},
    {TAG_PK_CATALOG_NAME, u"TABLE_CAT", WVARCHAR, false, CATALOG, 0, true},
    {TAG_PK_SCHEMA_NAME, u"TABLE_SCHEM", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_PK_TABLE_NAME, u"TABLE_NAME", WVARCHAR, false, TABLE, 0, false},
    {TAG_PK_COLUMN_NAME, u"COLUMN_NAME", WVARCHAR, false, COLUMN, 0, false},
    {TAG_PK_NAME, u"PK_NAME", WVARCHAR, false, COLUMN, 0, true},
    {TAG_FK_CATALOG_NAME, u"FKTABLE_CAT", WVARCHAR, false, CATALOG, 0, true},
    {TAG_FK_SCHEMA_NAME, u"FKTABLE_SCHEM", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_FK_TABLE_NAME, u"FKTABLE_NAME", WVARCHAR, false, TABLE, 0, false},
    {TAG_FK_COLUMN_NAME, u"FKCOLUMN_NAME", WVARCHAR, false, COLUMN, 0, false},
    {TAG_KEY_SEQ, u"KEY_SEQ", SMALLINT, false, 0, 0, false},
    {TAG_UPDATE_RULE, u"UPDATE_RULE", SMALLINT, false, 0, 0, true},
    {TAG_DELETE_RULE, u"DELETE_RULE", SMALLINT, false, 0, 0, true},
    {TAG_FK_NAME, u"FK_NAME", WVARCHAR, false, COLUMN, 0, true},
    {TAG_DEFERRABILITY, u"DEFERRABILITY", SMALLINT, false, 0, 0, true},
    {TAG_NON_UNIQUE, u"NON_UNIQUE", SMALLINT, false, 0, 0, true},
    {TAG_INDEX_QUALIFIER, u"INDEX_QUALIFIER", WVARCHAR, false, IDENTIFIER, 0, true},
    {TAG_INDEX_NAME, u"INDEX_NAME", WVARCHAR, false, COLUMN, 0, true},
    {TAG_INDEX_TYPE, u"TYPE", SMALLINT, false, 0, 0, false},
    {TAG_ASC_OR_DESC, u"ASC_OR_DESC", WCHAR, false, 0, 1, true},
    {TAG_CARDINALITY, u"CARDINALITY", INTEGER, false, 0, 0, true},
    {TAG_PAGES, u"PAGES", INTEGER, false, 0, 0, true},
    {TAG_FILTER_CONDITION, u"FILTER_CONDITION", WVARCHAR, false, COLUMN, 0, true},
    {TAG_LITERAL_PREFIX, u"LITERAL_PREFIX", WVARCHAR, false, 0, 32, true},
    {TAG_LITERAL_SUFFIX, u"LITERAL_SUFFIX", WVARCHAR, false, 0, 32, true},
    {TAG_CREATE_PARAMS, u"CREATE_PARAMS", WVARCHAR, false, 0, 32, true},
    {TAG_CASE_SENSITIVE, u"CASE_SENSITIVE", SMALLINT, false, 0, 0, false},
    {TAG_SEARCHABLE, u"SEARCHABLE", SMALLINT, false, 0, 0, false},
    {TAG_UNSIGNED_ATTRIBUTE, u"UNSIGNED_ATTRIBUTE", SMALLINT, false, 0, 0, true},
    {TAG_FIXED_PREC_SCALE, u"FIXED_PREC_SCALE", SMALLINT, false, 0, 0, false},
    {TAG_AUTO_UNIQUE_VALUE, u"AUTO_UNIQUE_VALUE", SMALLINT, false, 0, 0, true},
    {TAG_LOCAL_TYPE_NAME, u"LOCAL_TYPE_NAME", WVARCHAR, false, 0, 128, true},
    {TAG_MINIMUM_SCALE, u"MINIMUM_SCALE", SMALLINT, false, 0, 0, true},
    {TAG_MAXIMUM_SCALE, u"MAXIMUM_SCALE", SMALLINT, false, 0, 0, true},
    {TAG_INTERVAL_PRECISION, u"INTERVAL_PRECISION", SMALLINT, false, 0, 0, true},
    {TAG_SCOPE, u"SCOPE", SMALLINT, false, 0, 0, true},
    {TAG_PSEUDO_COLUMN, u"PSEUDO_COLUMN", SMALLINT, false, 0, 0, true},
    {TAG_IS_RESULT_SET_COLUMN, u"IS RESULT SET COLUMN", SMALLINT, true, 0, 0, false},
    {TAG_USER_DATA_TYPE, u"USER_DATA_TYPE", SMALLINT, true, 0, 0, false},
    {TAG_DATE_CREATED, u"DATE_CREATED", TIMESTAMP, false, 0, 0, true},
    {TAG_DATE_MODIFIED, u"DATE_MODIFIED", TIMESTAMP, false, 0, 0, true},
    {TAG_COLUMN_HASDEFAULT, u"COLUMN_HASDEFAULT", BIT, false, 0, 0, false},
    {TAG_COLUMN_FLAGS, u"COLUMN_FLAGS", INTEGER, true, 0, 0, false},
    {TAG_NUMERIC_PRECISION, u"NUMERIC_PRECISION", INTEGER, false, 0, 0, true},
    {TAG_NUMERIC_SCALE, u"NUMERIC_SCALE", SMALLINT, false, 0, 0, true},
    {TAG_DATETIME_PRECISION, u"DATETIME_PRECISION", INTEGER, true, 0, 0, true},
    {TAG_CHARACTER_SET_CATALOG, u"CHARACTER_SET_CATALOG", WVARCHAR, false, CATALOG, 0, true},
    {TAG_CHARACTER_SET_SCHEMA, u"CHARACTER_SET_SCHEMA", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_COLLATION_CATALOG, u"COLLATION_CATALOG", WVARCHAR, false, CATALOG, 0, true},
    {TAG_COLLATION_SCHEMA, u"COLLATION_SCHEMA", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_COLLATION_NAME, u"COLLATION_NAME", WVARCHAR, false, 0, 128, true},
    {TAG_DOMAIN_CATALOG, u"DOMAIN_CATALOG", WVARCHAR, false, CATALOG, 0, true},
    {TAG_DOMAIN_SCHEMA, u"DOMAIN_SCHEMA", WVARCHAR, false, SCHEMA, 0, true},
    {TAG_DOMAIN_NAME, u"DOMAIN_NAME", WVARCHAR, false, 0, 128, true},
    {TAG_CHARACTER_SET_NAME, u"CHARACTER_SET_NAME", WVARCHAR, false, 0, 128, true},
    {TAG_PROCEDURE_DEFINITION, u"PROCEDURE_DEFINITION", WVARCHAR, false, 0, 4000, false},
    {TAG_SCHEMA_OWNER, u"SCHEMA_OWNER", WVARCHAR, false, USER, 0, false},
    {TAG_IS_LONG, u"IS_LONG", BIT, false, 0, 0, false},
    {TAG_BEST_MATCH, u"BEST_MATCH", BIT, false, 0, 0, false},
    {TAG_IS_FIXEDLENGTH, u"IS_FIXEDLENGTH", BIT, false, 0, 0, false},
    {TAG_PK_COLUMN_GUID, u"PK_COLUMN_GUID", GUID, false, 0, 0, false},
    {TAG_FK_COLUMN_GUID, u"FK_COLUMN_GUID", GUID, false, 0, 0, false},
    {TAG_TABLE_GUID, u"TABLE_GUID", GUID, false, 0, 0, false},
    {TAG_TYPE_GUID, u"TYPE_GUID", GUID, false, 0, 0, false},
    {TAG_PROPID, u"COLUMN_PROPID", INTEGER, true, 0, 0, false},
    {TAG_ROWSET_NUMBER, u"ROWSET_NUMBER", INTEGER, true, 0, 0, false},
    {TAG_TYPELIB, u"TYPELIB", WCHAR, false, 0, 128, false},
    {TAG_VERSION, u"VERSION", WCHAR, false, 0, 128, false},
    {TAG_DEFAULT_CHARACTER_SET_CATALOG, u"DEFAULT_CHARACTER_SET_CATALOG", WCHAR, false, CATALOG, 0, false},
    {TAG_DEFAULT_CHARACTER_SET_SCHEMA, u"DEFAULT_CHARACTER_SET_SCHEMA", WCHAR, false, SCHEMA, 0, false},
    {TAG_DEFAULT_CHARACTER_SET_NAME, u"DEFAULT_CHARACTER_SET_NAME", WCHAR, false, 0, 128, false},
    {TAG_CHARACTER_MAXIMUM_LENGTH, u"CHARACTER_MAXIMUM_LENGTH", INTEGER, true, 0, 128, true},
    {TAG_PK_COLUMN_PROPID, u"PK_COLUMN_PROPID", INTEGER, true, 0, 0, false},
    {TAG_FK_COLUMN_PROPID, u"FK_COLUMN_PROPID", INTEGER, true, 0, 0, false},
    {TAG_IS_NULLABLE_BIT, u"IS_NULLABLE", BIT, false, 0, 254, true},
};
// clang-format on

const ColumnDefinition* FindDefinition(int32_t tag)
{
    // A linear search, so the definitions may stand in any order and tags need not be contiguous.
    // An unknown tag gives null, which MakeColumn turns into an exception.
    for (const ColumnDefinition& definition : COLUMN_DEFINITIONS)
    {
        if (definition.m_tag == tag)
        {
            return &definition;
        }
    }
    return nullptr;
}

bool IsProcedureTable(int32_t tableId)
{
    return (METADATA_PROCEDURES == tableId) || (METADATA_PROCEDURE_COLUMNS == tableId);
}

// The names that change with the table or the naming mode; the first
// matching rule decides.
const char16_t* NameFor(const ColumnDefinition& definition, int32_t tableId, bool oleDbNames)
{
    const bool foreignKeys = (METADATA_FOREIGN_KEYS == tableId);
    // A tag without a case keeps the name in its definition under both modes, as TAG_COLUMN_NAME
    // does. A catalog name becomes PROCEDURE_CATALOG or PROCEDURE_CAT in METADATA_PROCEDURES,
    // CATALOG_NAME or TABLE_CAT in METADATA_CATALOGS_ONLY, and TABLE_CATALOG or TABLE_CAT in
    // METADATA_TABLES.
    switch (definition.m_tag)
    {
    case TAG_CATALOG_NAME:
        if (IsProcedureTable(tableId))
        {
            return oleDbNames ? u"PROCEDURE_CATALOG" : u"PROCEDURE_CAT";
        }
        if ((METADATA_CATALOGS_ONLY == tableId) || (METADATA_CATALOG_SCHEMAS_ONLY == tableId))
        {
            return oleDbNames ? u"CATALOG_NAME" : u"TABLE_CAT";
        }
        return oleDbNames ? u"TABLE_CATALOG" : u"TABLE_CAT";
    case TAG_SCHEMA_NAME:
        if (IsProcedureTable(tableId))
        {
            return oleDbNames ? u"PROCEDURE_SCHEMA" : u"PROCEDURE_SCHEM";
        }
        if (METADATA_CATALOG_SCHEMAS_ONLY == tableId)
        {
            return oleDbNames ? u"SCHEMA_NAME" : u"TABLE_SCHEM";
        }
        return oleDbNames ? u"TABLE_SCHEMA" : u"TABLE_SCHEM";
    case TAG_REMARKS:
        return oleDbNames ? u"DESCRIPTION" : u"REMARKS";
    case TAG_PRIVILEGE:
        return oleDbNames ? u"PRIVILEGE_TYPE" : u"PRIVILEGE";
    case TAG_COLUMN_DEF:
        return oleDbNames ? u"COLUMN_DEFAULT" : u"COLUMN_DEF";
    case TAG_CHAR_OCTET_LENGTH:
        return oleDbNames ? u"CHARACTER_OCTET_LENGTH" : u"CHAR_OCTET_LENGTH";
    case TAG_PK_CATALOG_NAME:
        // Primary keys and foreign keys share the TAG_PK tags. A foreign key row names two tables,
        // so there the name says which one it means; in a primary key result the column is plain
        // TABLE_CAT or TABLE_CATALOG.
        if (foreignKeys)
        {
            return oleDbNames ? u"PK_TABLE_CATALOG" : u"PKTABLE_CAT";
        }
        return oleDbNames ? u"TABLE_CATALOG" : u"TABLE_CAT";
    case TAG_PK_SCHEMA_NAME:
        if (foreignKeys)
        {
            return oleDbNames ? u"PK_TABLE_SCHEMA" : u"PKTABLE_SCHEM";
        }
        return oleDbNames ? u"TABLE_SCHEMA" : u"TABLE_SCHEM";
    case TAG_PK_TABLE_NAME:
        if (foreignKeys)
        {
            return oleDbNames ? u"PK_TABLE_NAME" : u"PKTABLE_NAME";
        }
        // Outside foreign keys both naming modes agree on this name and on COLUMN_NAME below, so
        // oleDbNames is not looked at.
        return u"TABLE_NAME";
    case TAG_PK_COLUMN_NAME:
        if (foreignKeys)
        {
            return oleDbNames ? u"PK_COLUMN_NAME" : u"PKCOLUMN_NAME";
        }
        return u"COLUMN_NAME";
    case TAG_FK_CATALOG_NAME:
        return oleDbNames ? u"FK_TABLE_CATALOG" : u"FKTABLE_CAT";
    case TAG_FK_SCHEMA_NAME:
        return oleDbNames ? u"FK_TABLE_SCHEMA" : u"FKTABLE_SCHEM";
    case TAG_FK_TABLE_NAME:
        return oleDbNames ? u"FK_TABLE_NAME" : u"FKTABLE_NAME";
    case TAG_FK_COLUMN_NAME:
        return oleDbNames ? u"FK_COLUMN_NAME" : u"FKCOLUMN_NAME";
    case TAG_KEY_SEQ:
        return oleDbNames ? u"ORDINAL" : u"KEY_SEQ";
    case TAG_PROPID:
        return (METADATA_TABLES == tableId) ? u"TABLE_PROPID" : u"COLUMN_PROPID";
    default:
        return definition.m_name;
    }
}

// The SQL type of a column whose ODBC type changes with the table: the
// position in an index and the radix of a column are SMALLINT, the ordinal
// position of a column and the radix of a type are INTEGER.
int16_t SqlTypeFor(const ColumnDefinition& definition, int32_t tableId)
{
    // A case here changes the type only; the signedness still comes from the definition.
    switch (definition.m_tag)
    {
    case TAG_ORDINAL_POSITION:
        return (METADATA_STATISTICS == tableId) ? SMALLINT : INTEGER;
    case TAG_NUM_PREC_RADIX:
        return ((METADATA_COLUMNS == tableId) || (METADATA_PROCEDURE_COLUMNS == tableId)) ? SMALLINT : INTEGER;
    default:
        return definition.m_sqlType;
    }
}

// One entry of a column set: the tag and whether the column is always NULL.
struct SetEntry
{
    // Needs a row in COLUMN_DEFINITIONS, or MakeColumns throws when it reaches the entry.
    int32_t m_tag;
    bool m_isAlwaysNull;
};

constexpr bool N = true;  // always NULL (column kind 201)
constexpr bool S = false; // from the source (column kind 200)

// A view of one of the lists below; it copies nothing, so the list must have static storage. The
// order of the entries is the order of the result's columns.
struct ColumnSet
{
    const SetEntry* m_entries;
    size_t m_count;
};

// The array bound gives the count, so adding an entry to a list needs no other change.
template <size_t Count> constexpr ColumnSet MakeSet(const SetEntry (&entries)[Count])
{
    return ColumnSet{entries, Count};
}

// clang-format off
const SetEntry TABLES_ODBC[] = {{0, S}, {1, S}, {2, S}, {3, S}, {4, S}};
// Nine columns against five: four always NULL columns are mixed in, so tag 4 moves from the fifth
// to the sixth place. ODBC applications bind catalog columns by number, which makes the order of
// the ODBC lists part of the interface.
const SetEntry TABLES_OLEDB[] = {{0, S}, {1, S}, {2, S}, {3, S}, {98, N}, {4, S}, {100, N}, {75, N}, {76, N}};
// A list of catalogs keeps the five-column shape of TABLES_ODBC, as ODBC expects of SQLTables,
// with only tag 0 filled; SCHEMAS_ODBC and TABLE_TYPES do the same for tags 1 and 3.
const SetEntry CATALOGS_ODBC[] = {{0, S}, {1, N}, {2, N}, {3, N}, {4, N}};
const SetEntry CATALOGS_OLEDB[] = {{0, S}, {4, S}};
const SetEntry SCHEMAS_ODBC[] = {{0, N}, {1, S}, {2, N}, {3, N}, {4, N}};
const SetEntry SCHEMAS_OLEDB[] = {{0, N}, {1, S}, {92, N}, {104, N}, {105, N}, {106, N}};
const SetEntry TABLE_TYPES[] = {{0, N}, {1, N}, {2, N}, {3, S}, {4, N}};
const SetEntry TABLE_PRIVILEGES_ODBC[] = {{0, S}, {1, S}, {2, S}, {11, S}, {12, S}, {13, S}, {14, S}};
// The same seven tags as the ODBC list, with 11 and 12 moved to the front.
const SetEntry TABLE_PRIVILEGES_OLEDB[] = {{11, S}, {12, S}, {0, S}, {1, S}, {2, S}, {13, S}, {14, S}};
// Nineteen columns, all from the source. Tag 72 closes this list as it does those of procedure
// columns and type information; putting it earlier would shift the numbers of the columns after
// it.
const SetEntry COLUMNS_ODBC[] = {{0, S}, {1, S}, {2, S}, {10, S}, {15, S}, {16, S}, {17, S}, {18, S},
                                 {19, S}, {20, S}, {21, S}, {4, S}, {22, S}, {23, S}, {24, S}, {25, S},
                                 {26, S}, {27, S}, {72, S}};
// Of these 29 columns the source delivers 11; the other 18 hold their places in the OLE DB layout
// and are always NULL.
const SetEntry COLUMNS_OLEDB[] = {{0, S}, {1, S}, {2, S}, {10, S}, {98, N}, {100, N}, {26, S}, {77, N},
                                  {22, S}, {78, N}, {27, S}, {15, S}, {99, N}, {107, N}, {25, S}, {79, N},
                                  {80, N}, {81, N}, {82, N}, {83, N}, {90, N}, {84, N}, {85, N}, {86, N},
                                  {87, N}, {88, N}, {89, N}, {4, S}, {58, S}};
const SetEntry COLUMN_PRIVILEGES_ODBC[] = {{0, S}, {1, S}, {2, S}, {10, S}, {11, S}, {12, S}, {13, S}, {14, S}};
const SetEntry COLUMN_PRIVILEGES_OLEDB[] = {{11, S}, {12, S}, {0, S}, {1, S}, {2, S},
                                            {10, S}, {98, N}, {100, N}, {13, S}, {14, S}};
const SetEntry FOREIGN_KEYS_ODBC[] = {{29, S}, {30, S}, {31, S}, {32, S}, {34, S}, {35, S}, {36, S},
                                      {37, S}, {38, S}, {39, S}, {40, S}, {41, S}, {33, S}, {42, S}};
// The always NULL pairs, 96 with 108 and 97 with 109, each follow a group of four tags from the
// source. Tags 33 and 41 also change places compared with the ODBC list.
const SetEntry FOREIGN_KEYS_OLEDB[] = {{29, S}, {30, S}, {31, S}, {32, S}, {96, N}, {108, N},
                                       {34, S}, {35, S}, {36, S}, {37, S}, {97, N}, {109, N},
                                       {38, S}, {39, S}, {40, S}, {33, S}, {41, S}, {42, S}};
const SetEntry PRIMARY_KEYS_ODBC[] = {{29, S}, {30, S}, {31, S}, {32, S}, {38, S}, {33, S}};
// The two always NULL columns push tag 38 from the fifth to the seventh place.
const SetEntry PRIMARY_KEYS_OLEDB[] = {{29, S}, {30, S}, {31, S}, {32, S}, {98, N}, {100, N}, {38, S}, {33, S}};
// One list for both modes, with ODBC names in each, as for STATISTICS below; m_namesFollowMode is
// false for the two.
const SetEntry SPECIAL_COLUMNS[] = {{65, S}, {10, S}, {15, S}, {16, S}, {17, S}, {18, S}, {19, S}, {66, S}};
const SetEntry STATISTICS[] = {{0, S}, {1, S}, {2, S}, {43, S}, {44, S}, {45, S}, {46, S},
                               {26, S}, {10, S}, {47, S}, {48, S}, {49, S}, {50, S}};
const SetEntry PROCEDURES_ODBC[] = {{0, S}, {1, S}, {5, S}, {6, S}, {7, S}, {8, S}, {4, S}, {9, S}};
// Eight columns like the ODBC list, but not the same ones: tags 6, 7 and 8 are gone, and 91, 75
// and 76 are always NULL.
const SetEntry PROCEDURES_OLEDB[] = {{0, S}, {1, S}, {5, S}, {9, S}, {91, N}, {4, S}, {75, N}, {76, N}};
const SetEntry PROCEDURE_COLUMNS_ODBC[] = {{0, S}, {1, S}, {5, S}, {10, S}, {28, S}, {15, S}, {16, S},
                                           {17, S}, {18, S}, {19, S}, {20, S}, {21, S}, {4, S}, {22, S},
                                           {23, S}, {24, S}, {25, S}, {26, S}, {27, S}, {71, S}, {72, S}};
// Ten of the 17 columns come from the source, among them tag 110, which no other list has.
const SetEntry PROCEDURE_COLUMNS_OLEDB[] = {{0, S}, {1, S}, {5, S}, {10, S}, {98, N}, {100, N},
                                            {101, N}, {26, S}, {110, S}, {15, S}, {99, N}, {107, N},
                                            {25, S}, {79, N}, {80, N}, {4, S}, {58, S}};
const SetEntry TYPE_INFO_ODBC[] = {{16, S}, {15, S}, {17, S}, {53, S}, {54, S}, {55, S}, {21, S},
                                   {56, S}, {57, S}, {58, S}, {59, S}, {60, S}, {61, S}, {62, S},
                                   {63, S}, {23, S}, {24, S}, {20, S}, {64, S}, {72, S}};
// The first 15 entries are those of TYPE_INFO_ODBC; after them the two forms part, with five more
// columns there and six here.
const SetEntry TYPE_INFO_OLEDB[] = {{16, S}, {15, S}, {17, S}, {53, S}, {54, S}, {55, S}, {21, S},
                                    {56, S}, {57, S}, {58, S}, {59, S}, {60, S}, {61, S}, {62, S},
                                    {63, S}, {98, N}, {102, N}, {103, N}, {93, S}, {94, S}, {95, S}};
const SetEntry CATALOG_SCHEMAS_ODBC[] = {{0, S}, {1, S}, {2, N}, {3, N}, {4, N}};
// Differs from SCHEMAS_OLEDB only in tag 0, which the source delivers here.
const SetEntry CATALOG_SCHEMAS_OLEDB[] = {{0, S}, {1, S}, {92, N}, {104, N}, {105, N}, {106, N}};
// clang-format on

struct TableColumnSets
{
    ColumnSet m_odbc;
    ColumnSet m_oleDb;
    // False for the tables that have one format under both modes, whose
    // columns are always named the ODBC way.
    bool m_namesFollowMode;
};

// By table id.
const TableColumnSets TABLE_COLUMN_SETS[] = {
    {MakeSet(TABLES_ODBC), MakeSet(TABLES_OLEDB), true},
    {MakeSet(CATALOGS_ODBC), MakeSet(CATALOGS_OLEDB), true},
    {MakeSet(SCHEMAS_ODBC), MakeSet(SCHEMAS_OLEDB), true},
    {MakeSet(TABLE_TYPES), MakeSet(TABLE_TYPES), true},
    {MakeSet(TABLE_PRIVILEGES_ODBC), MakeSet(TABLE_PRIVILEGES_OLEDB), true},
    {MakeSet(COLUMNS_ODBC), MakeSet(COLUMNS_OLEDB), true},
    {MakeSet(COLUMN_PRIVILEGES_ODBC), MakeSet(COLUMN_PRIVILEGES_OLEDB), true},
    {MakeSet(FOREIGN_KEYS_ODBC), MakeSet(FOREIGN_KEYS_OLEDB), true},
    {MakeSet(PRIMARY_KEYS_ODBC), MakeSet(PRIMARY_KEYS_OLEDB), true},
    {MakeSet(SPECIAL_COLUMNS), MakeSet(SPECIAL_COLUMNS), false},
    {MakeSet(STATISTICS), MakeSet(STATISTICS), false},
    {MakeSet(PROCEDURES_ODBC), MakeSet(PROCEDURES_OLEDB), true},
    {MakeSet(PROCEDURE_COLUMNS_ODBC), MakeSet(PROCEDURE_COLUMNS_OLEDB), true},
    {MakeSet(TYPE_INFO_ODBC), MakeSet(TYPE_INFO_OLEDB), true},
    {MakeSet(CATALOG_SCHEMAS_ODBC), MakeSet(CATALOG_SCHEMAS_OLEDB), true},
};

// MakeColumns uses the table id as the index into the array, so a new table needs a row at the
// position of its id. This catches a missing or surplus row; the order of the rows has to be kept
// by hand.
static_assert(sizeof(TABLE_COLUMN_SETS) / sizeof(TABLE_COLUMN_SETS[0]) == METADATA_CATALOG_SCHEMAS_ONLY + 1,
              "one column set per catalog table");

// One catalog table with the tags that may not be NULL in it. A table gets a single entry, since
// IsNeverNull stops at the first one with its id.
struct NeverNullColumns
{
    int32_t m_tableId;
    std::vector<int32_t> m_tags;
};

// The columns that ODBC defines as not NULL, by catalog table: applications
// read them without a NULL indicator, so a source without a value must not
// make them NULL, and they are described so.
const std::vector<NeverNullColumns>& GetNeverNullColumns()
{
    static const std::vector<NeverNullColumns> s_columns = {
        {METADATA_TABLES, {TAG_TABLE_NAME}},
        {METADATA_TABLE_PRIVILEGES, {TAG_TABLE_NAME, TAG_GRANTEE, TAG_PRIVILEGE}},
        {METADATA_COLUMNS,
         {TAG_TABLE_NAME, TAG_COLUMN_NAME, TAG_DATA_TYPE, TAG_TYPE_NAME, TAG_NULLABLE, TAG_SQL_DATA_TYPE,
          TAG_ORDINAL_POSITION}},
        {METADATA_COLUMN_PRIVILEGES, {TAG_TABLE_NAME, TAG_COLUMN_NAME, TAG_GRANTEE, TAG_PRIVILEGE}},
        {METADATA_FOREIGN_KEYS,
         {TAG_PK_TABLE_NAME, TAG_PK_COLUMN_NAME, TAG_FK_TABLE_NAME, TAG_FK_COLUMN_NAME, TAG_KEY_SEQ}},
        {METADATA_PRIMARY_KEYS, {TAG_PK_TABLE_NAME, TAG_PK_COLUMN_NAME, TAG_KEY_SEQ}},
        {METADATA_SPECIAL_COLUMNS, {TAG_COLUMN_NAME, TAG_DATA_TYPE, TAG_TYPE_NAME}},
        {METADATA_STATISTICS, {TAG_TABLE_NAME, TAG_INDEX_TYPE}},
        {METADATA_PROCEDURES, {TAG_PROCEDURE_NAME}},
        {METADATA_PROCEDURE_COLUMNS,
         {TAG_PROCEDURE_NAME, TAG_COLUMN_NAME, TAG_COLUMN_TYPE, TAG_DATA_TYPE, TAG_TYPE_NAME, TAG_NULLABLE,
          TAG_SQL_DATA_TYPE}},
        {METADATA_TYPE_INFO,
         {TAG_TYPE_NAME, TAG_DATA_TYPE, TAG_NULLABLE, TAG_CASE_SENSITIVE, TAG_SEARCHABLE,
          TAG_FIXED_PREC_SCALE, TAG_SQL_DATA_TYPE}},
    };
    return s_columns;
}

} // namespace

// Reads the limit from the statement's connection on every call. A property of 128 gives 128; a 0,
// with which ODBC says that there is no limit or that it is unknown, gives NAME_LENGTH_DEFAULT.
uint16_t DSIMetadataColumnFactory::GetMaxNameLength(IStatement* statement, int32_t propertyKey)
{
    const uint16_t length = statement->GetParentConnection()->GetProperty(propertyKey)->GetUInt16Value();
    return (0 == length) ? NAME_LENGTH_DEFAULT : length;
}

// Joins the parts of one column: the definition found by tag, the length, the description record
// and the type. Each new object is held by an AutoPtr until the next owner has it, so an exception
// on the way does not leak it. The caller receives the finished column and its ownership.
AutoPtr<DSIMetadataColumn> DSIMetadataColumnFactory::MakeColumn(IStatement* statement, int32_t tableId,
                                                                int32_t tag, int32_t columnKind,
                                                                bool oleDbNames)
{
    const ColumnDefinition* definition = FindDefinition(tag);
    if (nullptr == definition)
    {
        throw DSIException(orvel_wstring(u"InvalidColumnTag"), {NumberConverter::ConvertInt32ToWString(tag)});
    }
    // Property key 0 is the mark for a fixed length, so TAG_TABLE_TYPE gets 32 without asking the
    // connection, while TAG_TABLE_NAME asks for property 83.
    const uint32_t length = (0 != definition->m_lengthProperty)
                                ? GetMaxNameLength(statement, definition->m_lengthProperty)
                                : definition->m_length;

    // Made without a collation argument, so the record takes the default one, which the DSIColumn
    // constructor insists on.
    AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
    columnMetadata->m_autoUnique = false;
    columnMetadata->m_caseSensitive = false;
    columnMetadata->m_name = orvel_wstring(NameFor(*definition, tableId, oleDbNames));
    columnMetadata->m_label = columnMetadata->m_name;
    columnMetadata->m_unnamed = false;
    columnMetadata->m_columnLength = length;
    // 1 and 0 are ODBC's SQL_NULLABLE and SQL_NO_NULLS. TAG_TABLE_NAME is nullable by definition:
    // in METADATA_TABLES IsNeverNull makes it 0, while in METADATA_CATALOGS_ONLY, which has no
    // entry in that list, it stays 1.
    columnMetadata->m_nullable = (definition->m_isNullable && !IsNeverNull(tableId, tag)) ? 1 : 0;
    // 0 is SQL_PRED_NONE: a column of a catalog result cannot be used in a WHERE clause. The
    // record would otherwise keep its default of 3.
    columnMetadata->m_searchable = 0;
    columnMetadata->m_updatable = 0;

    AutoPtr<SqlTypeMetadata> metadata = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
        SqlTypeFor(*definition, tableId), definition->m_isUnsigned, 0);
    // The raw-pointer constructor leaves both parts with the caller if it throws, so the owners
    // let go only after it has succeeded. Detaching in the argument list would lose them.
    AutoPtr<DSIMetadataColumn> column(
        new DSIMetadataColumn(metadata.Get(), columnMetadata.Get(), tag, columnKind));
    metadata.Detach();
    columnMetadata.Detach();
    return column;
}

// Appends the columns of a table to the vector in list order and does not clear what it held. If a
// column fails, the ones before it have already been added; an invalid table id throws before
// anything is added.
void DSIMetadataColumnFactory::MakeColumns(IStatement* statement, int32_t tableId, bool oleDbNames,
                                           AutoVector<DSIMetadataColumn>& columns)
{
    if (!IsValidMetadataTableID(tableId))
    {
        throw DSIException(orvel_wstring(u"InvalidMetadataTableID"),
                           {NumberConverter::ConvertInt32ToWString(tableId)});
    }
    const TableColumnSets& sets = TABLE_COLUMN_SETS[tableId];
    const ColumnSet& set = oleDbNames ? sets.m_oleDb : sets.m_odbc;
    // With one format for both modes this stays false even when oleDbNames is set, and NameFor
    // then yields TABLE_CAT, not TABLE_CATALOG, for a catalog name.
    const bool names = sets.m_namesFollowMode && oleDbNames;
    for (size_t index = 0; index < set.m_count; ++index)
    {
        const SetEntry& entry = set.m_entries[index];
        AutoPtr<DSIMetadataColumn> column = MakeColumn(
            statement, tableId, entry.m_tag,
            entry.m_isAlwaysNull ? METADATA_COLUMN_ALWAYS_NULL : METADATA_COLUMN_FROM_SOURCE, names);
        // Detached only after push_back has returned: should the vector fail to grow, the AutoPtr
        // still deletes the column.
        columns.push_back(column.Get());
        column.Detach();
    }
}

// Looks up the table first, then the tag in its list. METADATA_FOREIGN_KEYS with TAG_KEY_SEQ gives
// true, with TAG_FK_NAME false. A table without an entry has no such columns.
bool DSIMetadataColumnFactory::IsNeverNull(int32_t tableId, int32_t tag)
{
    for (const NeverNullColumns& table : GetNeverNullColumns())
    {
        if (table.m_tableId == tableId)
        {
            for (int32_t neverNull : table.m_tags)
            {
                if (neverNull == tag)
                {
                    return true;
                }
            }
            // No later entry has the same table id, so the search ends here.
            return false;
        }
    }
    return false;
}

} // namespace DSI
} // namespace Orvel
