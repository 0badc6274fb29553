/*
 * Translates the positional arguments of a catalog call into row filters by way of constant
 * tables. The table id selects a list of name arguments, and each entry tells which argument to
 * read, which column tag it restricts and which kind of filter it becomes. MakeFilters walks that
 * list first and then adds the filters that are not for names: table types, scope or data type.
 * The metadata-id switch overrides the kind of each name argument but leaves those extra filters
 * as they are.
 */
#include "DSI/Client/DSIMetadataFilterFactory.h"

#include "DSI/Client/DSIMetadataColumnTag.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "Support/AutoPtr.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// The kind of filter an argument becomes when the metadata-id switch is off
// (with it on every name argument is an identifier).
enum class Kind
{
    OA, // ordinary argument
    PV, // pattern value
    // The catalog argument of SQLTables: a pattern under ODBC 3 behaviour, an
    // ordinary argument under ODBC 2.
    CatalogOfTables,
};

// Ties one argument of the call to the column it restricts. The kind counts only while the
// metadata-id switch is off.
struct NameArgument
{
    // Position in the call's argument vector, which need not equal the entry's position in its
    // list.
    size_t m_argument;
    int32_t m_tag;
    Kind m_kind;
};

struct TableArguments
{
    const NameArgument* m_names;
    size_t m_count;
};

// Takes the count from the array type itself, so adding or removing an entry in a list cannot
// leave a stale count behind.
template <size_t Count> constexpr TableArguments MakeArguments(const NameArgument (&names)[Count])
{
    return TableArguments{names, Count};
}
constexpr TableArguments NO_ARGUMENTS{nullptr, 0};

// clang-format off
const NameArgument TABLES[] = {{0, TAG_CATALOG_NAME, Kind::CatalogOfTables}, {1, TAG_SCHEMA_NAME, Kind::PV},
                               {2, TAG_TABLE_NAME, Kind::PV}};
const NameArgument CATALOGS[] = {{0, TAG_CATALOG_NAME, Kind::PV}};
const NameArgument TABLE_PRIVILEGES[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::PV},
                                         {2, TAG_TABLE_NAME, Kind::PV}};
const NameArgument COLUMNS[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::PV},
                                {2, TAG_TABLE_NAME, Kind::PV}, {3, TAG_COLUMN_NAME, Kind::PV}};
const NameArgument COLUMN_PRIVILEGES[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::OA},
                                          {2, TAG_TABLE_NAME, Kind::OA}, {3, TAG_COLUMN_NAME, Kind::PV}};
// Arguments 0 to 2 restrict the primary key side and 3 to 5 the foreign key side, each under its
// own tags, so the two tables of a key are filtered independently.
const NameArgument FOREIGN_KEYS[] = {{0, TAG_PK_CATALOG_NAME, Kind::OA}, {1, TAG_PK_SCHEMA_NAME, Kind::OA},
                                     {2, TAG_PK_TABLE_NAME, Kind::OA}, {3, TAG_FK_CATALOG_NAME, Kind::OA},
                                     {4, TAG_FK_SCHEMA_NAME, Kind::OA}, {5, TAG_FK_TABLE_NAME, Kind::OA}};
const NameArgument PRIMARY_KEYS[] = {{0, TAG_PK_CATALOG_NAME, Kind::OA}, {1, TAG_PK_SCHEMA_NAME, Kind::OA},
                                     {2, TAG_PK_TABLE_NAME, Kind::OA}};
// The names start at argument 1 here. Argument 0 gets no filter, and argument 4, the scope, is a
// number that MakeFilters handles separately.
const NameArgument SPECIAL_COLUMNS[] = {{1, TAG_CATALOG_NAME, Kind::OA}, {2, TAG_SCHEMA_NAME, Kind::OA},
                                        {3, TAG_TABLE_NAME, Kind::OA}};
const NameArgument STATISTICS[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::OA},
                                   {2, TAG_TABLE_NAME, Kind::OA}};
const NameArgument PROCEDURES[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::PV},
                                   {2, TAG_PROCEDURE_NAME, Kind::PV}};
const NameArgument PROCEDURE_COLUMNS[] = {{0, TAG_CATALOG_NAME, Kind::OA}, {1, TAG_SCHEMA_NAME, Kind::PV},
                                          {2, TAG_PROCEDURE_NAME, Kind::PV}, {3, TAG_COLUMN_NAME, Kind::PV}};
const NameArgument CATALOG_SCHEMAS[] = {{0, TAG_CATALOG_NAME, Kind::PV}, {1, TAG_SCHEMA_NAME, Kind::PV}};
// clang-format on

// The name arguments of each table, by table id.
const TableArguments TABLE_ARGUMENTS[] = {
    MakeArguments(TABLES),
    MakeArguments(CATALOGS),
    NO_ARGUMENTS,
    NO_ARGUMENTS,
    MakeArguments(TABLE_PRIVILEGES),
    MakeArguments(COLUMNS),
    MakeArguments(COLUMN_PRIVILEGES),
    MakeArguments(FOREIGN_KEYS),
    MakeArguments(PRIMARY_KEYS),
    MakeArguments(SPECIAL_COLUMNS),
    MakeArguments(STATISTICS),
    MakeArguments(PROCEDURES),
    MakeArguments(PROCEDURE_COLUMNS),
    NO_ARGUMENTS,
    MakeArguments(CATALOG_SCHEMAS),
};

// The table id is used directly as the index. This catches a missing or surplus entry at compile
// time but not two swapped ones, so the order of the entries must follow the ids.
static_assert(sizeof(TABLE_ARGUMENTS) / sizeof(TABLE_ARGUMENTS[0]) == METADATA_CATALOG_SCHEMAS_ONLY + 1,
              "one argument list per catalog table");

// An argument the caller did not pass is NULL, which lets every row pass.
const orvel_wstring& ArgumentText(const std::vector<Variant>& arguments, size_t index)
{
    // Static because the function returns a reference: a local value would be gone by the time the
    // caller reads it.
    static const orvel_wstring s_null;
    return (index < arguments.size()) ? arguments[index].m_text : s_null;
}

template <typename Filter, typename... Rest> void Append(AutoVector<IMetadataFilter>& filters, Rest&&... rest)
{
    // The filter is held by the smart pointer until the vector has taken it, so it is freed if
    // push_back throws. Detach then gives up the second ownership, without which the filter would
    // be deleted twice.
    AutoPtr<IMetadataFilter> filter(new Filter(std::forward<Rest>(rest)...));
    filters.push_back(filter.Get());
    filter.Detach();
}

} // namespace

void DSIMetadataFilterFactory::MakeFilters(const std::vector<Variant>& arguments, int32_t tableId,
                                           const orvel_wstring& patternEscape,
                                           const orvel_wstring& identifierQuote, bool metadataId,
                                           bool odbc3Behaviour, AutoVector<IMetadataFilter>& filters)
{
    // Must come before the lookup below, which indexes the array with the id unchecked.
    if (!IsValidMetadataTableID(tableId))
    {
        throw DSIException(orvel_wstring(u"InvalidMetadataTableID"),
                           {NumberConverter::ConvertInt32ToWString(tableId)});
    }
    const TableArguments& names = TABLE_ARGUMENTS[tableId];
    for (size_t index = 0; index < names.m_count; ++index)
    {
        const NameArgument& name = names.m_names[index];
        const orvel_wstring& text = ArgumentText(arguments, name.m_argument);
        // For the catalog argument of SQLTables, the text "sales%" is a pattern under ODBC 3
        // behaviour and an ordinary argument under ODBC 2. Other entries ignore the behaviour
        // flag.
        const bool isPattern =
            (Kind::PV == name.m_kind) || ((Kind::CatalogOfTables == name.m_kind) && odbc3Behaviour);
        // Tested first, so the switch wins over the pattern choice. Only this branch needs the
        // identifier quote and only the next one the escape.
        if (metadataId)
        {
            Append<IDMetadataFilter>(filters, text, identifierQuote, name.m_tag);
        }
        else if (isPattern)
        {
            Append<PVMetadataFilter>(filters, text, patternEscape, name.m_tag);
        }
        else
        {
            Append<OAMetadataFilter>(filters, text, name.m_tag);
        }
    }
    switch (tableId)
    {
    case METADATA_TABLES:
        // The list of table types is not a name, so it gets the same filter whether the
        // metadata-id switch is on or off.
        Append<VLMetadataFilter>(filters, ArgumentText(arguments, 3), identifierQuote);
        break;
    case METADATA_SPECIAL_COLUMNS:
        // The scope arrives as text like the other arguments and is converted before the filter is
        // made. A failed conversion therefore leaves the name filters already appended in the
        // vector.
        Append<SmallIntMetadataFilter>(filters, static_cast<int32_t>(TAG_SCOPE),
                                       NumberConverter::ConvertWStringToInt16(ArgumentText(arguments, 4)));
        break;
    case METADATA_TYPE_INFO:
    {
        const int16_t dataType = NumberConverter::ConvertWStringToInt16(ArgumentText(arguments, 0));
        // Zero is SQL_ALL_TYPES in ODBC, a request for every type, so no filter is added. A value
        // such as 4 (SQL_INTEGER) restricts the rows to that type.
        if (0 != dataType)
        {
            Append<SmallIntMetadataFilter>(filters, static_cast<int32_t>(TAG_DATA_TYPE), dataType);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace DSI
} // namespace Orvel
