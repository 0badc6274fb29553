/*
 * Maps catalog function ids to log names and metadata tables, and recognises the argument patterns
 * that turn SQLTables into a list of catalogs, schemas or table types. Lookups depend on the ids
 * being the consecutive numbers 0 to 13.
 */
#include "ODBC/CatalogFunctionTable.h"

#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Indexed by function id, so the order must follow CatalogFunctionId: entry 7 is SQLForeignKeys. A
// missing entry would leave a null pointer at the end.
const char* const NAMES[CatalogFunctionTable::FUNCTION_COUNT] = {
    "SQLTables",           "SQLTables (catalogs)", "SQLTables (schemas)", "SQLTables (table types)",
    "SQLTablePrivileges",  "SQLColumns",           "SQLColumnPrivileges", "SQLForeignKeys",
    "SQLPrimaryKeys",      "SQLSpecialColumns",    "SQLStatistics",       "SQLProcedures",
    "SQLProcedureColumns", "SQLGetTypeInfo",
};

bool IsKnown(int32_t catalogFunction)
{
    return (0 <= catalogFunction) && (catalogFunction < CatalogFunctionTable::FUNCTION_COUNT);
}

// An argument that is absent or NULL matches no text, not even the empty one.
bool IsText(const std::vector<Variant>& arguments, size_t position, const char16_t* text)
{
    if (arguments.size() <= position)
    {
        return false;
    }
    const orvel_wstring& value = arguments[position].m_text;
    return !value.IsNull() && (value == orvel_wstring(text));
}

} // namespace

const char* CatalogFunctionTable::GetName(int32_t catalogFunction)
{
    return IsKnown(catalogFunction) ? NAMES[catalogFunction] : "Unknown";
}

int32_t CatalogFunctionTable::GetMetadataTableId(int32_t catalogFunction)
{
    if (!IsKnown(catalogFunction))
    {
        throw ODBCInternalException(orvel_wstring(u"MetadataTableIDNotFoundForCatalogFunctionId"));
    }
    // The data store numbers its metadata tables as the functions.
    return catalogFunction;
}

int32_t CatalogFunctionTable::RefineCatalogFunctionId(int32_t catalogFunction,
                                                      const std::vector<Variant>& arguments,
                                                      bool isMetadataId)
{
    // With metadata ids the arguments are plain identifiers, so "%" is a name and not a wildcard.
    if ((CATALOG_TABLES != catalogFunction) || isMetadataId)
    {
        return catalogFunction;
    }
    // The table type is not looked at here or for the schemas: "%", "", "", "TABLE" still gives
    // the catalogs. Only the table types form needs a fourth argument. A call such as "%", "%", ""
    // matches none of the three and stays SQLTables.
    if (IsText(arguments, 0, u"%") && IsText(arguments, 1, u"") && IsText(arguments, 2, u""))
    {
        return CATALOG_TABLES_CATALOGS;
    }
    if (IsText(arguments, 0, u"") && IsText(arguments, 1, u"%") && IsText(arguments, 2, u""))
    {
        return CATALOG_TABLES_SCHEMAS;
    }
    if (IsText(arguments, 0, u"") && IsText(arguments, 1, u"") && IsText(arguments, 2, u"") &&
        IsText(arguments, 3, u"%"))
    {
        return CATALOG_TABLES_TYPES;
    }
    return catalogFunction;
}

} // namespace ODBC
} // namespace Orvel
