/*
 * Collects the arguments of one ODBC catalog call and runs it on the statement's connection. The
 * capture functions turn the application's strings into wide names that keep NULL and empty apart,
 * and one factory per catalog function arranges those names with their numeric arguments. The
 * arguments sit in two lists with the catalog name between them, because the catalog can only be
 * completed once the statement is known. Pack joins the three pieces in ODBC order, and
 * CatalogCall hands the packed list to the connection together with the function id.
 */
#include "ODBC/CatalogArguments.h"

#include <sqlext.h>

#include "ODBC/AnsiText.h"
#include "ODBC/Connection.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/Statement.h"
#include "Support/DriverManagerStringConverter.h"
#include "Support/ErrorException.h"
#include "Support/Platform.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

orvel_wstring CatalogArguments::CaptureAnsi(const SQLCHAR* text, SQLSMALLINT length)
{
    // A default-constructed name is NULL, and it stays so when the application passed no pointer.
    orvel_wstring name;
    if (nullptr != text)
    {
        AnsiText::GetConverter().AnsiToWString(reinterpret_cast<const char*>(text), length, false, name);
        // A pointer was given, so the argument counts as present: a conversion that leaves the
        // name NULL is turned into an empty name. SQLTables relies on the difference, since its
        // special forms match empty names but not NULL ones.
        if (name.IsNull())
        {
            name = orvel_wstring(u"");
        }
    }
    return name;
}

orvel_wstring CatalogArguments::CaptureWide(const SQLWCHAR* text, SQLSMALLINT length)
{
    orvel_wstring name;
    if (nullptr != text)
    {
        AnsiText::GetConverter().ToWString(text, length, false, name);
        // Same rule as in CaptureAnsi: a given but empty name must not come out as NULL.
        if (name.IsNull())
        {
            name = orvel_wstring(u"");
        }
    }
    return name;
}

CatalogArguments::CatalogArguments(int32_t functionId) : m_functionId(functionId), m_hasDefaultCatalog(false) {}

// Marks the place of the catalog in the list. Names added before this call are packed ahead of the
// catalog and names added later behind it, so a factory has to call it exactly where the catalog
// belongs.
void CatalogArguments::AddDefaultCatalog(orvel_wstring catalog)
{
    m_hasDefaultCatalog = true;
    m_catalog = std::move(catalog);
}

// The flag set by AddDefaultCatalog picks the list. In Tables the schema, table and type go to
// m_after; in ForeignKeys, which never sets the flag, the six names go to m_before.
void CatalogArguments::Add(orvel_wstring name)
{
    (m_hasDefaultCatalog ? m_after : m_before).emplace_back(std::move(name));
}

CatalogArguments CatalogArguments::Tables(orvel_wstring catalog, orvel_wstring schema, orvel_wstring table,
                                          orvel_wstring tableType)
{
    CatalogArguments arguments(TABLES);
    arguments.AddDefaultCatalog(std::move(catalog));
    arguments.Add(std::move(schema));
    arguments.Add(std::move(table));
    arguments.Add(std::move(tableType));
    return arguments;
}

CatalogArguments CatalogArguments::TablePrivileges(orvel_wstring catalog, orvel_wstring schema, orvel_wstring table)
{
    CatalogArguments arguments(TABLE_PRIVILEGES);
    arguments.AddDefaultCatalog(std::move(catalog));
    arguments.Add(std::move(schema));
    arguments.Add(std::move(table));
    return arguments;
}

CatalogArguments CatalogArguments::Columns(orvel_wstring catalog, orvel_wstring schema, orvel_wstring table,
                                           orvel_wstring column)
{
    CatalogArguments arguments(COLUMNS);
    arguments.AddDefaultCatalog(std::move(catalog));
    arguments.Add(std::move(schema));
    arguments.Add(std::move(table));
    arguments.Add(std::move(column));
    return arguments;
}

CatalogArguments CatalogArguments::ColumnPrivileges(orvel_wstring catalog, orvel_wstring schema,
                                                    orvel_wstring table, orvel_wstring column)
{
    // The argument shape is that of Columns, so only the id is changed afterwards, here from 5 to
    // 6.
    CatalogArguments arguments = Columns(std::move(catalog), std::move(schema), std::move(table), std::move(column));
    arguments.m_functionId = COLUMN_PRIVILEGES;
    return arguments;
}

CatalogArguments CatalogArguments::ForeignKeys(orvel_wstring primaryCatalog, orvel_wstring primarySchema,
                                               orvel_wstring primaryTable, orvel_wstring foreignCatalog,
                                               orvel_wstring foreignSchema, orvel_wstring foreignTable)
{
    // Both catalogs stay as given: no current catalog is filled in.
    CatalogArguments arguments(FOREIGN_KEYS);
    // The loop runs over pointers so that each name can be moved out. A braced list of the strings
    // themselves would hold const elements and force copies.
    for (orvel_wstring* name :
         {&primaryCatalog, &primarySchema, &primaryTable, &foreignCatalog, &foreignSchema, &foreignTable})
    {
        arguments.Add(std::move(*name));
    }
    return arguments;
}

CatalogArguments CatalogArguments::PrimaryKeys(orvel_wstring catalog, orvel_wstring schema, orvel_wstring table)
{
    // Catalog, schema and table are laid out as for TablePrivileges; the id is then replaced.
    CatalogArguments arguments = TablePrivileges(std::move(catalog), std::move(schema), std::move(table));
    arguments.m_functionId = PRIMARY_KEYS;
    return arguments;
}

// The packed order is identifier type, catalog, schema, table, scope, nullable. The numbers are
// put into the lists directly, the first one into m_before because it precedes the catalog.
CatalogArguments CatalogArguments::SpecialColumns(SQLUSMALLINT identifierType, orvel_wstring catalog,
                                                  orvel_wstring schema, orvel_wstring table, SQLUSMALLINT scope,
                                                  SQLUSMALLINT nullable)
{
    CatalogArguments arguments(SPECIAL_COLUMNS);
    arguments.m_before.emplace_back(static_cast<uint16_t>(identifierType));
    arguments.AddDefaultCatalog(std::move(catalog));
    arguments.Add(std::move(schema));
    arguments.Add(std::move(table));
    arguments.m_after.emplace_back(static_cast<uint16_t>(scope));
    arguments.m_after.emplace_back(static_cast<uint16_t>(nullable));
    return arguments;
}

CatalogArguments CatalogArguments::Statistics(orvel_wstring catalog, orvel_wstring schema, orvel_wstring table,
                                              SQLUSMALLINT unique, SQLUSMALLINT reserved)
{
    CatalogArguments arguments(STATISTICS);
    arguments.AddDefaultCatalog(std::move(catalog));
    arguments.Add(std::move(schema));
    arguments.Add(std::move(table));
    // The two numbers follow the names, giving five arguments in all.
    arguments.m_after.emplace_back(static_cast<uint16_t>(unique));
    arguments.m_after.emplace_back(static_cast<uint16_t>(reserved));
    return arguments;
}

CatalogArguments CatalogArguments::Procedures(orvel_wstring catalog, orvel_wstring schema, orvel_wstring procedure)
{
    CatalogArguments arguments = TablePrivileges(std::move(catalog), std::move(schema), std::move(procedure));
    arguments.m_functionId = PROCEDURES;
    return arguments;
}

CatalogArguments CatalogArguments::ProcedureColumns(orvel_wstring catalog, orvel_wstring schema,
                                                    orvel_wstring procedure, orvel_wstring column)
{
    CatalogArguments arguments =
        Columns(std::move(catalog), std::move(schema), std::move(procedure), std::move(column));
    arguments.m_functionId = PROCEDURE_COLUMNS;
    return arguments;
}

CatalogArguments CatalogArguments::GetTypeInfo(SQLSMALLINT dataType)
{
    CatalogArguments arguments(GET_TYPE_INFO);
    // This function has no catalog, so the packed list holds just the data type.
    arguments.m_before.emplace_back(static_cast<int16_t>(dataType));
    return arguments;
}

std::vector<Variant> CatalogArguments::Pack(Statement& statement) const
{
    std::vector<Variant> list;
    // One extra place is for the catalog. For SpecialColumns this makes 1 + 4 + 1 = 6.
    list.reserve(m_before.size() + m_after.size() + (m_hasDefaultCatalog ? 1 : 0));
    list.insert(list.end(), m_before.begin(), m_before.end());
    if (m_hasDefaultCatalog)
    {
        // The catalog of SQLTables is a search pattern from ODBC 3 on, so a
        // current catalog put in its place is escaped as one.
        const bool isPattern = (TABLES == m_functionId) && m_catalog.IsNull() &&
                               (SQL_OV_ODBC2 != statement.GetParentConnection().GetDiagnostics().GetOdbcVersion());
        // A null pointer tells the statement that no catalog was given, which is what makes it
        // fill in the current one. An empty name still passes a real pointer and is left as the
        // application's choice.
        const SQLWCHAR* text =
            m_catalog.IsNull() ? nullptr : reinterpret_cast<const SQLWCHAR*>(m_catalog.GetConstBuffer());
        // The length is capped before it is narrowed: 40000 becomes 32767, where a bare cast to 16
        // bits would give -25536.
        const SQLSMALLINT length = static_cast<SQLSMALLINT>(std::min<int32_t>(m_catalog.GetLength(), INT16_MAX));
        statement.PushCatalogArgument(text, length, isPattern, list);
    }
    list.insert(list.end(), m_after.begin(), m_after.end());
    return list;
}

SQLRETURN CatalogArguments::CatalogCall(Statement& statement) const
{
    // Pack runs before the connection's call is entered, so the catalog is already completed when
    // the connection takes its locks. The packed list lives until the call returns.
    return statement.GetParentConnection().ExecuteCatalogFunction(statement, m_functionId, Pack(statement));
}

} // namespace ODBC
} // namespace Orvel
