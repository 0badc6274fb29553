#pragma once

#include <cstdint>
#include <vector>

#include <sql.h>

#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

class Statement;

// One catalog-function call, its names already captured as wide text: the
// argument list before and after the catalog name, and the catalog name,
// which the statement completes with the connection's current catalog when
// the application gave none. A NULL name stays distinct from an empty one.
//
// Captured on the application's thread (a task keeps it), executed through
// the statement's connection on whichever thread runs the call.
class CatalogArguments
{
public:
    // Catalog-function ids of the connection's catalog-function name table.
    static constexpr int32_t TABLES = 0;
    static constexpr int32_t TABLE_PRIVILEGES = 4;
    static constexpr int32_t COLUMNS = 5;
    static constexpr int32_t COLUMN_PRIVILEGES = 6;
    static constexpr int32_t FOREIGN_KEYS = 7;
    static constexpr int32_t PRIMARY_KEYS = 8;
    static constexpr int32_t SPECIAL_COLUMNS = 9;
    static constexpr int32_t STATISTICS = 10;
    static constexpr int32_t PROCEDURES = 11;
    static constexpr int32_t PROCEDURE_COLUMNS = 12;
    static constexpr int32_t GET_TYPE_INFO = 13;

    // A name as the application passed it: ANSI bytes or driver-manager wide
    // units, SQL_NTS up to the terminator; a null pointer gives NULL.
    static Support::orvel_wstring CaptureAnsi(const SQLCHAR* text, SQLSMALLINT length);
    static Support::orvel_wstring CaptureWide(const SQLWCHAR* text, SQLSMALLINT length);

    // Names in ODBC order.
    static CatalogArguments Tables(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                   Support::orvel_wstring table, Support::orvel_wstring tableType);
    static CatalogArguments TablePrivileges(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                            Support::orvel_wstring table);
    static CatalogArguments Columns(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                    Support::orvel_wstring table, Support::orvel_wstring column);
    static CatalogArguments ColumnPrivileges(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                             Support::orvel_wstring table, Support::orvel_wstring column);
    static CatalogArguments ForeignKeys(Support::orvel_wstring primaryCatalog, Support::orvel_wstring primarySchema,
                                        Support::orvel_wstring primaryTable, Support::orvel_wstring foreignCatalog,
                                        Support::orvel_wstring foreignSchema, Support::orvel_wstring foreignTable);
    static CatalogArguments PrimaryKeys(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                        Support::orvel_wstring table);
    static CatalogArguments SpecialColumns(SQLUSMALLINT identifierType, Support::orvel_wstring catalog,
                                           Support::orvel_wstring schema, Support::orvel_wstring table,
                                           SQLUSMALLINT scope, SQLUSMALLINT nullable);
    static CatalogArguments Statistics(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                       Support::orvel_wstring table, SQLUSMALLINT unique, SQLUSMALLINT reserved);
    static CatalogArguments Procedures(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                       Support::orvel_wstring procedure);
    static CatalogArguments ProcedureColumns(Support::orvel_wstring catalog, Support::orvel_wstring schema,
                                             Support::orvel_wstring procedure, Support::orvel_wstring column);
    static CatalogArguments GetTypeInfo(SQLSMALLINT dataType);

    // The argument list as the connection receives it.
    std::vector<Support::Variant> Pack(Statement& statement) const;
    // Packs and runs the function through the statement's connection.
    SQLRETURN CatalogCall(Statement& statement) const;

    int32_t GetFunctionId() const { return m_functionId; }

private:
    explicit CatalogArguments(int32_t functionId);

    // The catalog of most functions: completed by the statement when NULL.
    void AddDefaultCatalog(Support::orvel_wstring catalog);
    void Add(Support::orvel_wstring name);

    int32_t m_functionId;
    std::vector<Support::Variant> m_before;
    std::vector<Support::Variant> m_after;
    bool m_hasDefaultCatalog;
    Support::orvel_wstring m_catalog;
};

} // namespace ODBC
} // namespace Orvel
